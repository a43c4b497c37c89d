#pragma once

#include <QString>

class QWidget;

namespace zpv {

struct DialogState;

// Asks `text` in the yes/no dialog: sets MessageText and DefaultNo, shows
// the dialog modally and returns true for Yes (DialogCancelled false).
bool AskYesNo(QWidget *parent, DialogState &state, const QString &text, int defaultNo = 1,
              quint32 backColor = 0xFF0000, quint32 textColor = 0xFFFFFF, bool question = true);

} // namespace zpv
