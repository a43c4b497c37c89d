#include "askyesno.h"

#include "dialogstate.h"
#include "frmjanee.h"
#include "windowslog.h"

namespace zpv {

bool AskYesNo(QWidget *parent, DialogState &state, const QString &text, int defaultNo,
              quint32 backColor, quint32 textColor, bool question)
{
    state.MessageText = text;
    state.DefaultNo = defaultNo;
    frmJaNee dialog(state.MessageText, state.DefaultNo, backColor, textColor, question, parent);
    dialog.exec();
    state.DialogCancelled = dialog.cancelled();
    // Which way the operator went stays in the log: a race erased on Yes
    // is explained tomorrow.
    qCInfo(zpvWindows).noquote() << "Asked:" << text.simplified() << "- answered"
                                 << (state.DialogCancelled ? "No" : "Yes");
    return !state.DialogCancelled;
}

} // namespace zpv
