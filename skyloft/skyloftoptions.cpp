/*
 * Turns the skyloft command line into SkyloftOptions and writes one page from them.
 * parseSkyloftOptions checks the options in a fixed order and returns at the first wrong one,
 * leaving its text in error. The help text is filled in before parsing, so a caller can print it
 * with the error. runPageCommand takes parsed options with a page set, builds the page, and maps
 * the outcome to ExitWritten, ExitNothingToWrite or ExitError. Each message it gives goes to
 * standard error and also to the log at info level.
 */
#include "skyloftoptions.h"

#include "rootfolder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

// The category of the page command's log lines; runPageCommand writes to it only at info level.
Q_LOGGING_CATEGORY(lcSkyloft, "zpv.skyloft")

namespace zpv::skyloft {

SkyloftOptions parseSkyloftOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    // This is the text --help prints; the exit codes it names (0, 1, 2) must stay equal to
    // ExitWritten, ExitNothingToWrite and ExitError in the header.
    parser.setApplicationDescription(
        QStringLiteral("KLT Internet Manager: HTML list pages of the race database and release "
                       "files, and live publishing of a race.\n"
                       "Without --page it opens its window. With --page it writes one page:\n"
                       "  skyloft --page competitors --out FILE [--database FILE]\n"
                       "  skyloft --page basketing|clocking|training --in FILE --out FILE\n"
                       "--in is the file of the release: a .los for basketing, an .aan for "
                       "clocking and training.\n"
                       "Exit codes: 0 page written, 1 nothing to write (no pigeons), 2 error."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    // When --root is not given, the root comes from defaultRootPath, not from this option.
    const QCommandLineOption root(
        QStringLiteral("root"),
        QStringLiteral("Data root holding ZPV.MDB and LOSSING (default: c:\\zpv on Windows; "
                       "elsewhere $ZPV_ROOT, else ~/zpv)."),
        QStringLiteral("DIR"));
    const QCommandLineOption page(
        QStringLiteral("page"),
        QStringLiteral("Write one page: competitors, basketing, clocking or training."),
        QStringLiteral("KIND"));
    const QCommandLineOption in(
        QStringLiteral("in"),
        QStringLiteral("The release file (.los for basketing, .aan for clocking and training)."),
        QStringLiteral("FILE"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("The page file to write (written as named)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("The race database of the competitors page (default: zpv.mdb beside the "
                       "program, else the root's ZPV.MDB)."),
        QStringLiteral("FILE"));
    // Help is a plain option here: parse() below never acts on it, so showHelp is only reported
    // back to the caller.
    parser.addOptions({help, root, page, in, out, database});

    SkyloftOptions options;
    // The parser names the program only once an application object exists.
    options.helpText =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("skyloft"));
    // parse() returns false on an unknown option or a missing value instead of ending the program,
    // so the caller decides how to print the error.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    // No positional arguments are accepted; only the first stray one is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("Unexpected argument: %1")
                            .arg(parser.positionalArguments().constFirst());
        return options;
    }
    options.showHelp = parser.isSet(help);
    // An explicit --root is taken as given and is not checked for existence here; only a blank
    // value is refused next.
    options.root = parser.isSet(root) ? parser.value(root) : defaultRootPath();
    if (parser.isSet(root) && options.root.trimmed().isEmpty()) {
        options.error = QStringLiteral("--root needs a folder");
        return options;
    }
    // These are read before the mode is known so the checks below can use them; an unset option
    // reads as an empty string.
    options.in = parser.value(in);
    options.out = parser.value(out);
    options.database = parser.value(database);
    // Window mode: the page-only options are an error, but root and showHelp still come back set.
    if (!parser.isSet(page)) {
        if (parser.isSet(in) || parser.isSet(out) || parser.isSet(database))
            options.error = QStringLiteral("--in, --out and --database go with --page");
        return options;
    }
    // pageKindFromName gives an empty optional for an unknown name, and the error quotes the name
    // as it was typed.
    options.page = pages::pageKindFromName(parser.value(page));
    if (!options.page) {
        options.error = QStringLiteral("Unknown page \"%1\": use competitors, basketing, "
                                       "clocking or training")
                            .arg(parser.value(page));
        return options;
    }
    // --out is needed for every kind of page; a name of blanks only counts as missing.
    if (options.out.trimmed().isEmpty()) {
        options.error = QStringLiteral("--page needs --out FILE");
        return options;
    }
    // The competitors page reads the database and the other kinds read one release file, so each
    // kind refuses the other's option. For example, --page clocking --in X.AAN --database Y is an
    // error, while --page competitors without --database uses the default database in
    // runPageCommand.
    if (*options.page == pages::PageKind::Competitors) {
        if (parser.isSet(in))
            options.error = QStringLiteral("The competitors page reads the database, not --in");
    } else {
        if (options.in.trimmed().isEmpty())
            options.error = QStringLiteral("The %1 page needs --in FILE")
                                .arg(pages::pageKindName(*options.page));
        else if (parser.isSet(database))
            options.error = QStringLiteral("The %1 page reads release files, not --database")
                                .arg(pages::pageKindName(*options.page));
    }
    return options;
}

// The page is written only after buildPage succeeds with bytes, so a failed or empty build never
// touches the --out file.
int runPageCommand(const SkyloftOptions &options, const QString &programFolder)
{
    QTextStream err(stderr);
    if (!options.page) {
        err << "skyloft: no page asked for\n";
        return ExitError;
    }
    pages::PageRequest request;
    request.kind = *options.page;
    request.input = options.in;
    // An empty --database means the default from skyloftDatabasePath, the same path the window
    // opens.
    request.databasePath = options.database.isEmpty()
                               ? pages::skyloftDatabasePath(programFolder, options.root)
                               : options.database;
    const ValueResult<pages::BuiltPage> page = pages::buildPage(request);
    // Standard error has said it already: the log records it at info level,
    // which stays out of standard error.
    for (const QString &warning : page.warnings) {
        // Warnings are reported even when the build then fails or has nothing to write.
        err << "skyloft: " << warning << '\n';
        qCInfo(lcSkyloft).noquote() << "Warning:" << warning;
    }
    if (!page) {
        err << "skyloft: " << page.error << '\n';
        qCInfo(lcSkyloft).noquote() << "No page:" << page.error;
        return ExitError;
    }
    // A build that succeeds with no bytes has nothing to write (the help names no pigeons).
    // nothingToWrite carries the reason, and exit code 1 tells a script that no file was made.
    if (page.value.bytes.isEmpty()) {
        err << "skyloft: " << page.value.nothingToWrite << " No page written.\n";
        qCInfo(lcSkyloft).noquote() << page.value.nothingToWrite << "No page written.";
        return ExitNothingToWrite;
    }
    // Only a failed write turns a built page into ExitError here.
    const Result written = pages::writePageFile(options.out, page.value.bytes);
    if (!written) {
        err << "skyloft: " << written.error << '\n';
        qCInfo(lcSkyloft).noquote() << "No page:" << written.error;
        return ExitError;
    }
    qCInfo(lcSkyloft).noquote() << "Page written to" << options.out;
    return ExitWritten;
}

} // namespace zpv::skyloft
