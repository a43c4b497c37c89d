#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QRadioButton;
class cmdMM;

namespace zpv {

class RaceState;
struct DialogState;
struct BasketResult;

// Basketing: which pigeons of the database form the basket of the next race
// ("All pigeons", "Basketted Pigeons", "Pigeons with status"), and erasing
// the files of the last race and of the training flight.
class frmInkorven : public QDialog
{
    Q_OBJECT
public:
    void reject() override;
    frmInkorven(RaceState &state, DialogState &dialog, QWidget *parent = nullptr);

    QString loadError() const { return m_loadError; }

    // What the last basketing run reported (for the caller's follow-up).
    bool basketRan() const { return m_basketRan; }
    bool arrivalsRemain() const { return m_arrivalsRemain; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void loadStatuses();
    void optionChosen();
    void basket();
    void eraseRace();

    RaceState &m_state;
    DialogState &m_dialog;
    QButtonGroup *m_options = nullptr;
    // The three basketing options, by BasketOption.
    QRadioButton *m_optInkorven[3] = {};
    // The statuses to basket by, for "Pigeons with status".
    QComboBox *m_lstStatus = nullptr;
    // "Basket [F10]": makes the basket from the chosen option.
    cmdMM *m_cmdInkorven = nullptr;
    // "Erase race": deletes the files of the last race and of the training.
    cmdMM *m_cmdEraseRace = nullptr;
    cmdMM *m_cmdcancel = nullptr;
    QString m_loadError;
    bool m_errorShown = false;
    bool m_basketRan = false;
    bool m_arrivalsRemain = false;
};

} // namespace zpv
