#include "askyesno.h"

#include "frmjanee.h"
#include "racestate.h"

namespace zpv {

bool AskYesNo(QWidget *parent, DialogState &state, const QString &text, int defaultNo,
              quint32 backColor, quint32 textColor, bool question)
{
    state.MessageText = text;
    state.DefaultNo = defaultNo;
    frmJaNee dialog(state.MessageText, state.DefaultNo, backColor, textColor, question, parent);
    dialog.exec();
    state.DialogCancelled = dialog.cancelled();
    return !state.DialogCancelled;
}

} // namespace zpv
