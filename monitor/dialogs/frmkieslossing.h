#pragma once

#include "racetypes.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class cmdMM;

namespace zpv {

class RaceState;
struct DialogState;

// The release chooser ("choose release"): the *.LOS files of the release folder with a preview
// of the selected one. "Update [F10]" makes it the current release (with its
// lists), "Training [F5]" the training release; the Training button is
// offered only when NoTrainingChoice is false.
class frmKiesLossing : public QDialog
{
    Q_OBJECT
public:
    void reject() override;
    frmKiesLossing(RaceState &state, DialogState &dialog, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void fillList();
    QListWidgetItem *selectedFile() const;
    void preview();
    void chooseRelease();
    void chooseTraining();

    RaceState &m_state;
    DialogState &m_dialog;
    // The release files of the release folder.
    QListWidget *m_lstLossing = nullptr;
    QLabel *m_lblinfo[5] = {};
    cmdMM *m_cmdOk = nullptr;
    cmdMM *m_cmdTraining = nullptr;
    cmdMM *m_cmdcancel = nullptr;
};

} // namespace zpv
