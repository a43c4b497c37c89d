/*
 * Drives the main window's printing. run() shows the print choice and passes the chosen list to
 * printList(); offerRaceResult() asks first and then prints a race's result list. Both go through
 * chooseTarget(), which picks the default printer or, with none installed, a PDF file the operator
 * names, and through report(), which shows a failure or the saved file's path.
 */
#include "printcommand.h"

#include "askyesno.h"
#include "dialogstate.h"
#include "frmkiesafdruk.h"
#include "frmmessage.h"
#include "racestate.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

namespace zpv {

namespace {

// A file name made of the release's point and date: "Noyon 09-05-2026 clocking list.pdf".
QString suggestedPdfName(const QString &place, const QString &datum, const QString &what)
{
    // Builds the name from place, date and list name. For example " Noyon ", "09/05/2026" and
    // "clocking list" become "Noyon 09/05/2026 clocking list", and the slash is replaced on the
    // next line.
    QString name = place.trimmed() + QLatin1Char(' ') + datum.trimmed() + QLatin1Char(' ') + what;
    // Each character that may not appear in a Windows file name becomes '-'. The example turns
    // into "Noyon 09-05-2026 clocking list".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    // simplified() collapses runs of blanks, such as those left by an empty place or date, into
    // single spaces.
    return name.simplified() + QStringLiteral(".pdf");
}

} // namespace

PrintCommand::PrintCommand(RaceState &state, DialogState &dialog, QWidget *window)
    : m_state(state), m_dialog(dialog), m_window(window)
{
}

void PrintCommand::run()
{
    {
        // The dialog lives only in this block and writes its answer into m_dialog. The answer is
        // read once the dialog is gone.
        FrmKiesAfdruk dialog(m_dialog, m_window);
        dialog.exec();
    }
    if (m_dialog.DialogCancelled)
        return;
    // Choices 0 to 2 are the three lists. Any other value prints nothing.
    switch (m_dialog.DialogChoice) {
    case 0:
        printList(ReleaseListKind::Clocking);
        break;
    case 1:
        printList(ReleaseListKind::Missing);
        break;
    case 2:
        printList(ReleaseListKind::Basketing);
        break;
    default:
        break;
    }
}

void PrintCommand::printList(ReleaseListKind kind)
{
    const ReleaseInfo &release = m_state.CurrentRelease();
    const std::optional<PrintTarget> target =
        chooseTarget(suggestedPdfName(release.PlaceName, release.Datum, listName(kind)));
    if (!target)
        return;
    // The wait cursor stays up for as long as the print runs. It is restored before report() can
    // show a message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result printed = printReleaseListTo(kind, m_state, *target);
    QApplication::restoreOverrideCursor();
    report(printed, *target, QStringLiteral("The %1").arg(listName(kind)));
}

void PrintCommand::offerRaceResult(qint32 raceId, const ReleaseInfo &release,
                                   const QString &question)
{
    // A No ends it here, before any target is asked for.
    if (!AskYesNo(m_window, m_dialog, question))
        return;
    const std::optional<PrintTarget> target =
        chooseTarget(suggestedPdfName(release.PlaceName, release.Datum, QStringLiteral("result")));
    if (!target)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ValueResult<PrintedRace> printed =
        printRaceResultTo(m_state.database(), m_state.releaseFolder(), raceId, release, *target);
    QApplication::restoreOverrideCursor();
    report(printed, *target, QStringLiteral("The result list of race %1").arg(raceId));
}

std::optional<PrintTarget> PrintCommand::chooseTarget(const QString &suggestedName)
{
    // With a printer installed, the operator is never offered a PDF file.
    if (defaultPrinterAvailable())
        return PrintTarget{};
    if (!AskYesNo(m_window, m_dialog,
                  QStringLiteral("No printer is installed.\n\nDo you want to save the list as a "
                                 "PDF file ?")))
        return std::nullopt;
    QFileDialog dialog(m_window, QStringLiteral("Save the list as PDF"),
                       QDir(m_state.RootPath()).filePath(suggestedName),
                       QStringLiteral("PDF files (*.pdf)"));
    dialog.setObjectName(QStringLiteral("dlgSavePdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The same dialog on every desktop, and one the tests can answer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A cancelled dialog, or one accepted with no file, counts as declining, and nothing is
    // printed.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // setDefaultSuffix means a name typed without an extension still ends in ".pdf".
    return PrintTarget{dialog.selectedFiles().constFirst()};
}

void PrintCommand::report(const Result &printed, const PrintTarget &target, const QString &what)
{
    // The failure text goes in the message and also as its separate detail argument.
    if (!printed) {
        showMessage(m_window, m_dialog,
                    QStringLiteral("%1 was not printed.\n\n%2").arg(what, printed.error),
                    printed.error);
        return;
    }
    // Paper shows itself; a file is worth naming.
    if (target.toPdf())
        showMessage(m_window, m_dialog,
                    QStringLiteral("%1 was saved as %2.").arg(what, target.description()));
}

} // namespace zpv
