// The main window's command flows, driven without a window: a scripted
// operator answers their questions and chooses in their dialogs, on a demo
// club made by zpvdb's own code.

#include "../data/racefixture.h"
#include "commanddialogs.h"
#include "demo.h"
#include "menucommands.h"
#include "racestate.h"
#include "receiveloop.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace zpv;

namespace {

// The operator, as a script: answers to the questions in order (No once
// the script has run out, which the test then reports), and what the
// dialogs do. Everything the flows ask or say is recorded.
class ScriptedDialogs : public CommandDialogs
{
public:
    // Taken from the front, one per question.
    QList<bool> answers;
    // By default the operator cancels the release choice.
    std::function<ReleaseChoice(TrainingOffer)> chooser = [](TrainingOffer) {
        return ReleaseChoice::Cancelled;
    };
    // Returned by every message that carries an offer: true means the operator took it.
    bool takeOffer = false;
    // Returned by every basket dialog.
    bool basketResult = false;

    QStringList questions;
    QStringList messages;
    QStringList offers;
    QList<qint32> racesOffered;
    // Counts questions asked after the script ran out. Each of these was answered No.
    int unscripted = 0;
    int portSettingsOpened = 0;
    int work = 0; // beginWork minus endWork

    // Records the question before answering, so scripted and unscripted questions are both
    // counted.
    bool askYesNo(const QString &question) override
    {
        questions << question;
        if (answers.isEmpty()) {
            ++unscripted;
            return false;
        }
        return answers.takeFirst();
    }
    void showMessage(const QString &text, const QString & = {}) override { messages << text; }
    // Records the message and the offer's label; the second text argument is ignored.
    bool showMessageOffering(const QString &text, const QString &, const QString &offer) override
    {
        messages << text;
        offers << offer;
        return takeOffer;
    }
    ReleaseChoice chooseRelease(TrainingOffer training) override { return chooser(training); }
    void editRaceData() override {}
    bool basketPigeons() override { return basketResult; }
    void switchOnline() override {}
    bool editPortSettings() override
    {
        ++portSettingsOpened;
        // The settings dialog always reports false.
        return false;
    }
    void offerRaceResult(qint32 raceId, const ReleaseInfo &, const QString &) override
    {
        // Only the race id is kept; the release and the text are ignored.
        racesOffered << raceId;
    }
    void beginWork() override { ++work; }
    void showProgress(const ProgressStep &, const QString &) override {}
    void endWork() override { --work; }
};

// What there is to lose before the command runs.
enum Setup
{
    NothingToLose,
    ArrivalsInTraining, // two arrivals in the current release, the training flight
    RaceFlown,          // a basketed race with two arrivals; training is current
    RaceMade            // the same, and its race made already
};

} // namespace

// Lets QList<bool> be used as a QTest data column.
Q_DECLARE_METATYPE(QList<bool>)

class tst_MenuCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void questionsGuardTheirCommands_data();
    void questionsGuardTheirCommands();
    void failuresReachTheOperator_data();
    void failuresReachTheOperator();
    void unusablePortKeepsStopUsable_data();
    void unusablePortKeepsStopUsable();
    void onlyEnabledCommandsRun();

private:
    void prepare(Setup setup);
    int raceCount();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RaceState> m_state;
    std::unique_ptr<ReceiveLoop> m_loop;
    std::unique_ptr<ScriptedDialogs> m_operator;
    std::unique_ptr<MenuCommands> m_commands;
    // An empty folder, set as the program folder in init, so that the clock loader is never found
    // there.
    QTemporaryDir m_noPrograms; // where the clock loader is not
};

void tst_MenuCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    zpvdb::DemoOptions options;
    options.pigeons = 40;
    const zpv::ValueResult<QString> made = zpvdb::makeDemo(m_dir->path(), options);
    QVERIFY2(made.ok, qPrintable(made.error));
    // Unlike the receive-loop test, no connection name is passed here.
    ValueResult<StartupData> startup = runDataStartup(m_dir->path());
    QVERIFY2(startup.ok, qPrintable(startup.error));
    m_state = std::make_unique<RaceState>(std::move(startup.value));
    m_loop = std::make_unique<ReceiveLoop>(*m_state);
    m_operator = std::make_unique<ScriptedDialogs>();
    m_commands = std::make_unique<MenuCommands>(*m_state, *m_loop, *m_operator);
    // Pointing at the empty folder makes LoadPigeons end with a "not installed" message instead of
    // running anything.
    m_commands->setProgramFolder(m_noPrograms.path());
}

void tst_MenuCommands::cleanup()
{
    m_commands.reset();
    m_operator.reset();
    m_loop.reset();
    m_state.reset();
    m_dir.reset();
}

int tst_MenuCommands::raceCount()
{
    QSqlQuery query(m_state->database());
    // -1 on a failed query, which never matches a real count in the comparisons below.
    if (!query.exec("SELECT COUNT(*) FROM Wedstrijd") || !query.next())
        return -1;
    return query.value(0).toInt();
}

void tst_MenuCommands::prepare(Setup setup)
{
    // Processes a detection of the pigeon at the given list place, with the given minute as part
    // of its time.
    const auto arrive = [this](int index, int minute) {
        m_state->ProcessDetection(
            fixture::detection(m_state->PigeonList()[index].ELCode.toLatin1(), 1, 1, 9, minute, 0));
    };
    // QVERIFY here returns only from prepare, which is why the caller checks currentTestFailed
    // afterwards.
    switch (setup) {
    case NothingToLose:
        return;
    case ArrivalsInTraining:
        arrive(1, 30);
        arrive(2, 31);
        QVERIFY(m_state->saveLists());
        QCOMPARE(m_state->arrivedCount(), 2);
        return;
    case RaceFlown:
    case RaceMade:
        QVERIFY(m_state->basket(BasketOption::AllPigeons));
        arrive(1, 30);
        arrive(3, 32);
        QVERIFY(m_state->saveLists());
        if (setup == RaceMade)
            QVERIFY(m_state->MakeRace(QStringLiteral("BASKET.AAN")));
        // Training is taken up again afterwards, so commands that need the race must reach it
        // through the chooser.
        QVERIFY(m_state->takeUpReleaseFile(QStringLiteral("training.LOS")));
        return;
    }
}

void tst_MenuCommands::questionsGuardTheirCommands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("release"); // what the chooser takes up; empty: cancelled
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("questions"); // how many the flow must ask
    QTest::addColumn<bool>("ran");

    using C = MenuCommands;
    // The release file the chooser takes up for the rows that need the basketed race.
    const QString basket = QStringLiteral("BASKET.LOS");
    const QList<bool> yes{true}, no{false}, none{};
    QTest::newRow("reset timing with arrivals, Yes")
        << int(C::ResetTiming) << int(ArrivalsInTraining) << QString() << yes << 1 << true;
    QTest::newRow("reset timing with arrivals, No")
        << int(C::ResetTiming) << int(ArrivalsInTraining) << QString() << no << 1 << false;
    QTest::newRow("reset timing with nothing to lose")
        << int(C::ResetTiming) << int(NothingToLose) << QString() << none << 0 << true;
    QTest::newRow("exit, Yes") << int(C::Exit) << int(NothingToLose) << QString() << yes << 1
                               << true;
    QTest::newRow("exit, No") << int(C::Exit) << int(NothingToLose) << QString() << no << 1
                              << false;
    QTest::newRow("result processing, chooser cancelled")
        << int(C::ResultProcessing) << int(RaceFlown) << QString() << none << 0 << false;
    QTest::newRow("result processing, Yes")
        << int(C::ResultProcessing) << int(RaceFlown) << basket << yes << 1 << true;
    QTest::newRow("result processing, No")
        << int(C::ResultProcessing) << int(RaceFlown) << basket << no << 1 << false;
    QTest::newRow("official flights, Yes")
        << int(C::OfficialFlights) << int(RaceFlown) << basket << yes << 1 << true;
    QTest::newRow("official flights, No")
        << int(C::OfficialFlights) << int(RaceFlown) << basket << no << 1 << false;
    QTest::newRow("official flights, chooser cancelled")
        << int(C::OfficialFlights) << int(RaceFlown) << QString() << none << 0 << false;
    // When the race is already made, the flow asks a second question, and only Yes to both runs
    // the command.
    QTest::newRow("official flights on a race made, Yes twice")
        << int(C::OfficialFlights) << int(RaceMade) << basket << QList<bool>{true, true} << 2
        << true;
    QTest::newRow("official flights on a race made, then No")
        << int(C::OfficialFlights) << int(RaceMade) << basket << QList<bool>{true, false} << 2
        << false;
    // Even with nothing to lose, LoadPigeons asks once.
    QTest::newRow("load pigeons, Yes")
        << int(C::LoadPigeons) << int(NothingToLose) << basket << yes << 1 << true;
    QTest::newRow("load pigeons, No")
        << int(C::LoadPigeons) << int(NothingToLose) << basket << no << 1 << false;
}

// Each command that destroys or makes race data asks first when there is
// something to lose, runs on Yes and does nothing on No; with nothing to
// lose it runs without a question.
void tst_MenuCommands::questionsGuardTheirCommands()
{
    QFETCH(int, command);
    QFETCH(int, setup);
    QFETCH(QString, release);
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    QFETCH(bool, ran);

    prepare(Setup(setup));
    // prepare may have failed one of its checks without stopping this function.
    if (QTest::currentTestFailed())
        return;
    m_operator->answers = answers;
    QList<TrainingOffer> offered;
    // Records each offer, and returns Release only if taking up the named file succeeded.
    m_operator->chooser = [&](TrainingOffer training) {
        offered << training;
        if (release.isEmpty())
            return ReleaseChoice::Cancelled;
        return m_state->takeUpReleaseFile(release) ? ReleaseChoice::Release
                                                   : ReleaseChoice::Cancelled;
    };
    const int racesBefore = raceCount();
    QSignalSpy exited(m_commands.get(), &MenuCommands::exitConfirmed);
    QSignalSpy replaced(m_commands.get(), &MenuCommands::listsReplaced);

    m_commands->run(command);

    QCOMPARE(m_operator->questions.size(), questions);
    // The flow asked no more questions than the script answered.
    QCOMPARE(m_operator->unscripted, 0);
    QCOMPARE(m_operator->work, 0); // every wait ended
    // These three commands start with the release chooser.
    const bool chose = command == MenuCommands::ResultProcessing ||
                       command == MenuCommands::OfficialFlights ||
                       command == MenuCommands::LoadPigeons;
    if (chose) {
        QCOMPARE(offered.size(), 1);
        QVERIFY(offered.first() != TrainingOffer::Shown); // these never make a training flight
        // The grids follow a release taken up, whatever is answered after.
        QCOMPARE(replaced.isEmpty(), release.isEmpty());
    }
    switch (command) {
    case MenuCommands::ResetTiming:
        // No arrivals remain if the reset ran or there were none to begin with.
        QCOMPARE(m_state->arrivedCount() == 0, ran || setup == NothingToLose);
        break;
    case MenuCommands::Exit:
        QCOMPARE(exited.size(), ran ? 1 : 0);
        break;
    case MenuCommands::ResultProcessing:
        QCOMPARE(m_operator->messages.size(), ran ? 1 : 0);
        if (ran)
            QVERIFY2(m_operator->messages.first().startsWith("2 pigeons marked as arrived"),
                     qPrintable(m_operator->messages.first()));
        break;
    case MenuCommands::OfficialFlights:
        // A successful run adds one Wedstrijd row, offers that race's result, and shows no
        // message.
        QCOMPARE(raceCount(), racesBefore + (ran ? 1 : 0));
        QCOMPARE(m_operator->racesOffered.size(), ran ? 1 : 0);
        QVERIFY2(m_operator->messages.isEmpty(), qPrintable(m_operator->messages.join('\n')));
        break;
    case MenuCommands::LoadPigeons:
        // The loader is looked for only after Yes (and is not there).
        QCOMPARE(m_operator->messages.size(), ran ? 1 : 0);
        if (ran)
            QVERIFY(
                m_operator->messages.first().contains("clock loader (perchup) is not installed"));
        break;
    }
}

void tst_MenuCommands::failuresReachTheOperator_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("said"); // how the message starts
    QTest::newRow("result processing")
        << int(MenuCommands::ResultProcessing) << "The pigeon list was not processed.\n\n";
    // An empty start matches any message; the official-flights failure is checked only for
    // mentioning the basket.
    QTest::newRow("official flights") << int(MenuCommands::OfficialFlights) << "";
}

// A release without its basket file: the command fails, the operator is
// told why, nothing is made, and the grids still follow the release taken up.
void tst_MenuCommands::failuresReachTheOperator()
{
    QFETCH(int, command);
    QFETCH(QString, said);
    ReleaseInfo race;
    race.Datum = QStringLiteral("09/05/2026");
    race.PlaceName = QStringLiteral("Noyon");
    race.LosTijd = QStringLiteral("07:15");
    race.BasketFile = QStringLiteral("RACE1.BIN");
    race.ArrivalFile = QStringLiteral("RACE1.AAN");
    // RACE1.BIN is never written, so this release has no basket file.
    QVERIFY(WriteRelease(m_state->releaseFolder(), race));
    m_operator->chooser = [this](TrainingOffer) {
        return m_state->takeUpReleaseFile(QStringLiteral("RACE1.LOS")) ? ReleaseChoice::Release
                                                                       : ReleaseChoice::Cancelled;
    };
    m_operator->answers = {true};
    const int racesBefore = raceCount();
    QSignalSpy replaced(m_commands.get(), &MenuCommands::listsReplaced);

    m_commands->run(command);

    // The guard question is still asked before the failure shows.
    QCOMPARE(m_operator->questions.size(), 1);
    QCOMPARE(m_operator->messages.size(), 1);
    const QString message = m_operator->messages.first();
    QVERIFY2(message.startsWith(said), qPrintable(message));
    QVERIFY2(message.contains("basket", Qt::CaseInsensitive), qPrintable(message));
    QVERIFY(m_operator->racesOffered.isEmpty());
    // No race row was added.
    QCOMPARE(raceCount(), racesBefore);
    // The grids were replaced for the release taken up, even though the command then failed.
    QVERIFY(!replaced.isEmpty());
    QCOMPARE(m_operator->work, 0);
}

void tst_MenuCommands::unusablePortKeepsStopUsable_data()
{
    QTest::addColumn<bool>("toSettings"); // the operator takes the offer of the settings
    QTest::newRow("message closed") << false;
    QTest::newRow("to the port settings") << true;
}

void tst_MenuCommands::unusablePortKeepsStopUsable()
{
    QFETCH(bool, toSettings);
    // A path inside the temporary directory that is never created, so opening the port fails.
    m_loop->setPortOverride(m_dir->path() + "/no-such-port");
    m_operator->takeOffer = toSettings;
    QSignalSpy faults(m_commands.get(), &MenuCommands::portFaultChanged);
    QSignalSpy started(m_commands.get(), &MenuCommands::monitoringStarted);

    m_commands->run(MenuCommands::Start);
    // Monitoring counts as started and monitoringStarted is emitted, even though the loop is not
    // running.
    QVERIFY(m_commands->monitoring());
    QCOMPARE(started.size(), 1);
    QVERIFY(!m_loop->isRunning());
    QCOMPARE(faults.size(), 1);
    const QString fault = faults.first().first().toString();
    QVERIFY2(fault.startsWith("Port failed: ") && fault.contains("no-such-port"),
             qPrintable(fault));
    // Exactly one message, the loop's configuration message, carrying a single offer labelled
    // "Port settings".
    QCOMPARE(m_operator->messages, QStringList{ReceiveLoop::configurationMessage()});
    QCOMPARE(m_operator->offers, QStringList{"Port settings"});
    QCOMPARE(m_operator->portSettingsOpened, toSettings ? 1 : 0);
    for (int c = 0; c < MenuCommands::CommandCount; ++c)
        QCOMPARE(m_commands->isEnabled(c), c == MenuCommands::Racedata || c == MenuCommands::Stop ||
                                               c == MenuCommands::UpdateInternet);

    m_commands->run(MenuCommands::Stop);
    QVERIFY(!m_commands->monitoring());
    // Stop leaves monitoring and makes Start available again.
    QVERIFY(m_commands->isEnabled(MenuCommands::Start));
    QVERIFY(!m_commands->isEnabled(MenuCommands::Stop));
}

void tst_MenuCommands::onlyEnabledCommandsRun()
{
    // Stop and Update Internet wait for Start; a command that may not run
    // does nothing at all.
    QVERIFY(!m_commands->isEnabled(MenuCommands::Stop));
    QVERIFY(!m_commands->isEnabled(MenuCommands::UpdateInternet));
    QSignalSpy stopped(m_commands.get(), &MenuCommands::monitoringStopped);
    m_commands->run(MenuCommands::Stop);
    // Stop is disabled before Start, so running it emits nothing.
    QVERIFY(stopped.isEmpty());
    // Numbers outside 0 to CommandCount-1 are never enabled.
    QVERIFY(!m_commands->isEnabled(-1));
    QVERIFY(!m_commands->isEnabled(MenuCommands::CommandCount));
    m_commands->run(MenuCommands::CommandCount);
    // Running an out-of-range command neither asks nor tells the operator anything.
    QVERIFY(m_operator->questions.isEmpty() && m_operator->messages.isEmpty());
}

QTEST_GUILESS_MAIN(tst_MenuCommands)
#include "tst_menucommands.moc"
