#pragma once

#include <QString>

namespace zpv {

struct ProgressStep;
struct ReleaseInfo;

// How the release chooser was left.
enum class ReleaseChoice
{
    Cancelled,
    Release, // a release was taken up with its lists
    Training // training.LOS was taken up with its lists
};

// Whether the release chooser offers the training flight.
enum class TrainingOffer
{
    Hidden,
    Shown,
    AsLastTime // as the chooser was last opened (Load Pigeons has always done so)
};

// What the command flows ask of the operator, and the dialogs they open.
// The main window implements it with its modal dialogs; tests with a script.
class CommandDialogs
{
public:
    virtual ~CommandDialogs() = default;

    // Asks `question`, starting on No; true for Yes.
    virtual bool askYesNo(const QString &question) = 0;
    // Tells `text`; `detail` is the failure behind it, offered on request.
    virtual void showMessage(const QString &text, const QString &detail = {}) = 0;
    // The same, offering a button captioned `offer`; true when it was chosen.
    virtual bool showMessageOffering(const QString &text, const QString &detail,
                                     const QString &offer) = 0;

    // The release chooser, which takes the chosen release up itself.
    virtual ReleaseChoice chooseRelease(TrainingOffer training) = 0;
    // The release parameters dialog.
    virtual void editRaceData() = 0;
    // The basketing dialog; false when it was left without a change.
    virtual bool basketPigeons() = 0;
    // The online switch.
    virtual void switchOnline() = 0;
    // The antenna port settings; true when new settings were saved.
    virtual bool editPortSettings() = 0;
    // Asks `question` and, on Yes, prints the result list of race `raceId`.
    virtual void offerRaceResult(qint32 raceId, const ReleaseInfo &release,
                                 const QString &question) = 0;

    // Long work through the pigeon list: the operator waits, and sees how
    // far it got (`comment` says what it does).
    virtual void beginWork() = 0;
    virtual void showProgress(const ProgressStep &step, const QString &comment) = 0;
    virtual void endWork() = 0;
};

} // namespace zpv
