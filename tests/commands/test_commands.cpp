// The commands of the executable, run as payroll's cron runs them: the files they write against
// the windows' own files of the same month, and each way they end with their exit codes and
// sentences.
#include "bad_numbers.h"
#include "band_report.h"
#include "by_shift_window.h"
#include "month_check.h"
#include "month_rebuild.h"
#include "pay_statement.h"
#include "pdf_text.h"
#include "program_fixture.h"
#include "summary_reports_window.h"
#include "timesheet_window.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>
#include <unistd.h>

#ifndef TABEL_EXECUTABLE
#error TABEL_EXECUTABLE must name the program
#endif

using report::BandReport;

namespace {

// Result of one run of the program; code stays -1 when the process did not exit normally, which
// includes a run killed after the timeout in tabel().
struct Ended {
    int code = -1;
    QString out;
    QString err;
};

// Takes the cell map of the first sheet only, so comparing two results compares every cell of that
// sheet at once. A read error is only logged here, so the callers' own checks (a size above 10, a
// non-empty map, equality) are what fail the test.
QJsonObject cellsOf(const QString& path)
{
    QString error;
    const QJsonObject book = readXlsx(path, &error);
    if (!error.isEmpty())
        qWarning() << error;
    return book["sheets"].toArray().first().toObject()["cells"].toObject();
}

// The one .xlsx a window's export left in `folder`.
QString onlyWorkbook(const QTemporaryDir& folder)
{
    // Gives an empty path when there are zero files or more than one, so a stray second workbook
    // makes the comparison fail rather than pick one of them arbitrarily.
    const QStringList found = QDir(folder.path()).entryList({"*.xlsx"}, QDir::Files);
    return found.size() == 1 ? folder.filePath(found.first()) : QString();
}

} // namespace

// Each test runs the real executable as a child process against a fixture database that init()
// builds and cleanup() drops, and compares what the program writes with what the windows produce
// in-process from the same data. dir_ lives for the whole test case: it is the program's cache
// home and holds the kept outputs of both sides.
class CommandsTest : public FixtureTest {
    Q_OBJECT

    QTemporaryDir dir_;

    // March 2024: piece-work in two shifts and on a day off with rejects, household works by day
    // and by night, average piece-rate works; a finished product and a blank.
    void fillMarch()
    {
        // Two workers and one kind of work; the last argument of addOperation separates the
        // finished product (0) from the blank (1), which the warehouse row of the report test
        // relies on.
        const int antonov = tdb->addWorker("Антонов А.А.");
        const int borisov = tdb->addWorker("Борисов Б.Б.");
        const int assembly = tdb->addKind("Сборка");
        const int finished = tdb->addOperation(assembly, tdb->addProduct("КМ-1"), 0);
        const int blank = tdb->addOperation(assembly, tdb->addProduct("ЗГ-2"), 1);
        tdb->addNorm(finished, 12.5);
        tdb->addNorm(blank, 3);
        tdb->addEntry({antonov, finished, {2024, 3, 5}, 1, 10, 1, 8, 12.5});
        tdb->addEntry({antonov, blank, {2024, 3, 9}, 2, 7, 0, 6, 6});
        tdb->addEntry({borisov, finished, {2024, 3, 12}, 3, 4, 0, 8, 15});
        tdb->addWorks({antonov, {2024, 3, 5}, 7777, 3, 100});
        tdb->addWorks({antonov, {2024, 3, 6}, 7777, 2, 120, 1});
        tdb->addWorks({borisov, {2024, 3, 7}, 7778, 4, 50.5});
        // The month's timesheet rows are rebuilt from the entries and works just added, for both
        // row kinds, so the commands and the windows read the same rebuilt month. A failed QVERIFY
        // returns from fillMarch only, and the failure is recorded against the running test.
        for (MonthRows rows : {MonthRows::PieceWork, MonthRows::Works})
            QVERIFY(rebuildMonth(tdb->db(), rows, {3, 2024}));
    }

    // Runs the program with `arguments`, then the test database and its server unless
    // `connection` says otherwise.
    Ended tabel(const QStringList& arguments, const QHash<QString, QString>& environment = {},
                const std::optional<QStringList>& connection = std::nullopt)
    {
        // The environment starts from the fixture's connection settings. TABEL_LOGIN is removed so
        // that a test logs in only through --login or an explicit entry in `environment`; the "no
        // login word" row depends on this. Entries in `environment` are inserted last, so they
        // override anything set before them.
        QProcess program;
        QProcessEnvironment env = tdb->programEnvironment();
        // The program's cache goes into dir_, not into the home folder of the user running the
        // tests.
        env.insert("XDG_CACHE_HOME", dir_.path());
        env.remove("TABEL_LOGIN");
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            env.insert(it.key(), it.value());
        program.setProcessEnvironment(env);
        // The connection words come after the command's own arguments, database first and then
        // host. An empty list, as in connectionFromArgumentsOrEnvironment, leaves both to
        // PGDATABASE and PGHOST.
        program.start(QStringLiteral(TABEL_EXECUTABLE),
                      arguments + connection.value_or(QStringList{tdb->settings().database, tdb->settings().host}));
        // Waits at most 120000 ms, that is two minutes. On timeout the process is killed and
        // waited for, so exitStatus() is then a crash and the code reported is -1.
        if (!program.waitForFinished(120000)) {
            program.kill();
            program.waitForFinished();
        }
        // Both streams are read only after the process has ended and are decoded as UTF-8, so the
        // Russian sentences compare as written.
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromUtf8(program.readAllStandardOutput()), QString::fromUtf8(program.readAllStandardError())};
    }

    // Builds the workbook the same way a user's export from the window would, in this process, for
    // the comparison in exportWritesTheWindowsWorkbook. TABEL_EXPORT_DIR points at a new empty
    // folder so that onlyWorkbook sees this export alone.
    QString windowExport(const QString& kind)
    {
        QTemporaryDir folder;
        qputenv("TABEL_EXPORT_DIR", folder.path().toUtf8());
        if (kind == QLatin1String("shifts")) {
            TimesheetByShiftWindow window(*dm);
            // The by-shift window is prepared with a date inside March 2024; the other windows are
            // given the month directly.
            window.prepare({2024, 3, 10});
            window.exportToExcel();
        } else {
            const QHash<QString, TimesheetMode> modes{{"piecework", TimesheetMode::PieceWork},
                                                      {"household", TimesheetMode::Household},
                                                      {"average", TimesheetMode::AveragePieceRate},
                                                      {"general", TimesheetMode::General}};
            TimesheetWindow window(*dm);
            window.prepare(modes.value(kind));
            window.chooseMonth({3, 2024});
            window.exportToExcel();
        }
        // The export folder is deleted when `folder` goes out of scope, so the file is copied into
        // dir_ first. QFile::copy does not overwrite an existing file, which is why the old copy
        // is removed before it.
        const QString saved = onlyWorkbook(folder);
        const QString kept = dir_.filePath("window-" + kind + ".xlsx");
        QFile::remove(kept);
        // An empty path is returned when there is no single workbook or the copy fails; cellsOf
        // then gives a map that cannot equal the command's.
        if (saved.isEmpty() || !QFile::copy(saved, kept))
            return {};
        return kept;
    }

    // Saves the report that the summary window's button would show in its preview. `kind` is
    // passed to setKind as the data rows give it: 0 for the workers report and 1 for the
    // warehouse's detailed products report.
    QString windowReport(const QString& name, int kind)
    {
        const QString path = dir_.filePath("window-" + name + ".pdf");
        SummaryReportsWindow window(*dm);
        window.resetPeriod({2024, 4, 15});  // March 2024
        window.setKind(kind);
        // The hook replaces the preview and writes the PDF to `path`. It captures `path` by
        // reference, so it must be cleared before this method returns, or a later report would
        // call into a dead frame. A QVERIFY failure inside the lambda returns from the lambda
        // only, but it is still recorded.
        BandReport::setPreviewHook([&](BandReport& r) { QVERIFY(r.savePdf(path)); });
        if (name == QLatin1String("workers"))
            window.workerReportButton->click();
        else
            window.detailedProductionReportButton->click();
        BandReport::setPreviewHook({});
        return path;
    }

private slots:
    // Every test writes into dir_, so the case stops here if it could not be created.
    void initTestCase() { QVERIFY(dir_.isValid()); }
    // A fresh fixture for every test, so planted differences, closed months and version changes
    // made by one test never reach the next.
    void init()
    {
        makeFixture();
        fillMarch();
    }
    void cleanup() { dropFixture(); }

    void exportWritesTheWindowsWorkbook_data()
    {
        // The five rows use the exact values that --kind accepts, as the "an unknown kind"
        // sentence lists them.
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"piecework", "household", "average", "general", "shifts"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void exportWritesTheWindowsWorkbook()
    {
        QFETCH(QString, kind);
        const QString path = dir_.filePath("command-" + kind + ".xlsx");
        // The login comes from TABEL_LOGIN here instead of --login, which covers the environment
        // route of logging in.
        const Ended ended = tabel({"export", "timesheet", "--month", "2024-03", "--kind", kind, "-o", path},
                                  {{"TABEL_LOGIN", "7391"}});
        QVERIFY2(ended.code == 0, qPrintable(ended.err));
        QCOMPARE(ended.err, QString());
        const QJsonObject written = cellsOf(path);
        // Both sides empty would compare equal, so the command's workbook must hold more than ten
        // cells before the maps are compared.
        QVERIFY(written.size() > 10);
        QCOMPARE(written, cellsOf(windowExport(kind)));
    }

    // The report of the preview's "Сохранить в PDF", page for page; the warehouse gets the
    // finished products only, as its window shows them.
    void reportWritesThePreviewsPdf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("windowKind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notShown");
        // "7391" is the login given to the full-rights runs in this file and "tumov" the warehouse
        // one. An empty notShown skips the negative check.
        QTest::newRow("workers, full rights") << "workers" << "7391" << 0 << "Заготовки" << "";
        QTest::newRow("detailed products, warehouse") << "products-detailed" << "tumov" << 1 << "КМ-1" << "ЗГ-2";
    }
    void reportWritesThePreviewsPdf()
    {
        QFETCH(QString, name);
        QFETCH(QString, login);
        QFETCH(int, windowKind);
        QFETCH(QString, shown);
        QFETCH(QString, notShown);
        const QString path = dir_.filePath("command-" + name + ".pdf");
        // --to is the first day after the period: 2024-03-01 to 2024-04-01 covers March. The
        // "report, a period without rows" sentence shows the same rule, where --to 2023-04-01 is
        // printed as 31.03.2023.
        const Ended ended = tabel({"report", name, "--from", "2024-03-01", "--to", "2024-04-01", "-o", path, "--login", login});
        QVERIFY2(ended.code == 0, qPrintable(ended.err));
        const QStringList pages = pdfPages(path);
        QVERIFY(!pages.isEmpty());
        QVERIFY2(pages.join("").contains(shown), qPrintable(pages.join("")));
        if (!notShown.isEmpty())
            QVERIFY2(!pages.join("").contains(notShown), qPrintable(pages.join("")));
        // The comparison is of the extracted text, page for page, not of the PDF bytes.
        QCOMPARE(pages, pdfPages(windowReport(name, windowKind)));
    }

    // Each refusal and failure: its exit code, its one sentence, and the file that was there
    // before left as it was, with nothing beside it.
    void refusalsLeaveTheFileAlone_data()
    {
        // Each row gives the arguments without -o, SQL to run first, a PGPORT override and the
        // expected code and stderr line. In these rows code 2 is a bad argument, 3 missing rights,
        // a bad login or a stale build, 4 an unreachable server and 5 no data.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sentence");
        const QStringList exportMarch{"export", "timesheet", "--month", "2024-03", "--kind", "general"};
        QTest::newRow("viewer") << exportMarch + QStringList{"--login", "plavik"} << "" << "" << 3
                                << "Недостаточно прав для выгрузки табеля.";
        QTest::newRow("warehouse, a worker report")
            << QStringList{"report", "workers", "--from", "2024-02-01", "--to", "2024-03-01", "--login", "tumov"} << ""
            << "" << 3 << "Недостаточно прав для этого отчета.";
        QTest::newRow("warehouse, blanks")
            << QStringList{"report", "products-detailed", "--from", "2024-02-01", "--to", "2024-03-01", "--kind",
                           "blanks", "--login", "tumov"}
            << "" << "" << 3 << "Складу доступен отчет только по готовой продукции.";
        // A month or a period without data: the same for every command, a sentence and no file.
        QTest::newRow("export, a month without rows")
            << QStringList{"export", "timesheet", "--month", "2023-03", "--kind", "general", "--login", "7391"} << ""
            << "" << 5 << "В табеле за 03.2023 нет ни одной строки: файл не записан.";
        QTest::newRow("report, a period without rows")
            << QStringList{"report", "products", "--from", "2023-03-01", "--to", "2023-04-01", "--login", "7391"} << ""
            << "" << 5 << "За период с 01.03.2023 по 31.03.2023 в отчете нет ни одной строки: файл не записан.";
        QTest::newRow("statement, a month without workers")
            << QStringList{"statement", "--month", "2023-03", "--login", "7391"} << "" << "" << 5
            << "В табеле месяца нет ни одного работника: файл не записан.";
        // Options before the command word: the command runs (and refuses the viewer), no window.
        QTest::newRow("options first") << QStringList{"--login", "plavik"} + exportMarch << "" << "" << 3
                                       << "Недостаточно прав для выгрузки табеля.";
        QTest::newRow("an unknown option first")
            << QStringList{"--verbose", "check", "--month", "2024-03", "--login", "7391"} << "" << "" << 2
            << "Неизвестный параметр «--verbose»; список параметров: tabel --help.";
        QTest::newRow("no login word") << exportMarch << "" << "" << 3
                                       << "Не указано слово входа: задайте --login СЛОВО или переменную TABEL_LOGIN.";
        QTest::newRow("wrong login word") << exportMarch + QStringList{"--login", "7392"} << "" << "" << 3
                                          << "Введены неверные данные.";
        // The SQL rewrites the accounts_dep.ver record the program checks at start-up, so the run
        // is refused with code 3 before anything is written.
        QTest::newRow("stale build") << exportMarch + QStringList{"--login", "7391"}
                                     << "update accounts_dep.ver set d = 20990101, t = 0" << "" << 3
                                     << "Версия программы не соответсвует БД! Запустите программу через 5 мин.";
        QTest::newRow("unreachable server") << exportMarch + QStringList{"--login", "7391"} << "" << "1" << 4
                                            << "Подключение к БД отсутсвует!!! Сервер " + qEnvironmentVariable("PGHOST", "127.0.0.1")
                                                   + ":1 не принимает подключения: база данных на нем не запущена "
                                                     "или порт закрыт.";
        QTest::newRow("a month that is no month")
            << QStringList{"export", "timesheet", "--month", "2024-13", "--kind", "general", "--login", "7391"} << ""
            << "" << 2 << "Месяц задается как ГГГГ-ММ (например 2024-02), current или previous.";
        QTest::newRow("an unknown kind")
            << QStringList{"export", "timesheet", "--month", "2024-03", "--kind", "overtime", "--login", "7391"} << ""
            << "" << 2
            << "Параметр --kind команды export принимает значения: piecework, household, average, general, shifts.";
        QTest::newRow("a period that ends before it starts")
            << QStringList{"report", "workers", "--from", "2024-03-01", "--to", "2024-02-01", "--login", "7391"} << ""
            << "" << 2 << "Начало периода (--from) должно быть раньше его конца (--to).";
        // Past the program's dates: December 9999 would end in a year Qt cannot write.
        QTest::newRow("December 9999")
            << QStringList{"export", "timesheet", "--month", "9999-12", "--kind", "general", "--login", "7391"} << ""
            << "" << 2
            << "Месяц --month должен быть от 1900-01 до 9998-12.";
        QTest::newRow("a period ending past 9999-01-01")
            << QStringList{"report", "workers", "--from", "9998-12-01", "--to", "9999-01-02", "--login", "7391"} << ""
            << "" << 2 << "Дата --to должна быть от 1900-01-01 до 9999-01-01.";
        QTest::newRow("a period before 1900")
            << QStringList{"report", "workers", "--from", "1899-12-31", "--to", "1900-02-01", "--login", "7391"} << ""
            << "" << 2 << "Дата --from должна быть от 1900-01-01 до 9998-12-31.";
        // An argument cannot hold a NUL: the other bad numbers.
        for (const BadNumber& bad : badNumbers())
            if (!bad.text.contains(QChar(u'\0')))
                QTest::newRow(qPrintable(QStringLiteral("worker %1").arg(QString::fromUtf8(bad.name))))
                    << QStringList{"statement", "--month", "2024-03", "--worker=" + bad.text, "--login", "7391"} << ""
                    << "" << 2 << "Номер рабочего (--worker) должен быть целым положительным числом.";
    }
    // The output path is filled with the six bytes "before" first. After the refusal it must still
    // hold exactly them and be the only entry in the folder; QDir::Hidden also catches a leftover
    // temporary dotfile.
    void refusalsLeaveTheFileAlone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, setUp);
        QFETCH(QString, port);
        QFETCH(int, code);
        QFETCH(QString, sentence);
        QTemporaryDir folder;
        // The suffix of what the command writes.
        const bool pdf = arguments.contains("report") || arguments.contains("statement");
        const QString name = pdf ? "out.pdf" : "out.xlsx";
        const QString path = folder.filePath(name);
        QFile before(path);
        QVERIFY(before.open(QIODevice::WriteOnly) && before.write("before") == 6);
        before.close();
        if (!setUp.isEmpty())
            tdb->run(setUp);
        QHash<QString, QString> env;
        if (!port.isEmpty())
            env.insert("PGPORT", port);
        // Arguments, then -o and the path, then the connection words that tabel() appends.
        const Ended ended = tabel(arguments + QStringList{"-o", path}, env);
        QCOMPARE(ended.code, code);
        // The refusal is exactly one line on stderr and nothing on stdout.
        QCOMPARE(ended.err, sentence + '\n');
        QCOMPARE(ended.out, QString());
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), QByteArray("before"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    // The result file: the suffix of what is written; a file of another user replaced only with
    // --force, keeping its permissions; a name near the system's limit; nothing else left behind.
    void resultFileRules()
    {
        QTemporaryDir folder;
        const QStringList exportMarch{"export", "timesheet", "--month", "2024-03", "--kind", "general", "--login", "7391"};
        // export must write .xlsx, so a .pdf name is refused with code 2; the statement run with
        // an .xlsx name is the same rule the other way round.
        Ended ended = tabel(exportMarch + QStringList{"-o", folder.filePath("march.pdf")});
        QCOMPARE(ended.code, 2);
        QCOMPARE(ended.err, QStringLiteral("Команда export пишет файл .xlsx: имя файла результата должно оканчиваться "
                                           "на .xlsx.\n"));
        ended = tabel({"statement", "--month", "2024-03", "--login", "7391", "-o", folder.filePath("march.xlsx")});
        QCOMPARE(ended.code, 2);

        // Another user's file (the tests may run as root, who may write any file).
        const QString path = folder.filePath("march.xlsx");
        QFile before(path);
        QVERIFY(before.open(QIODevice::WriteOnly) && before.write("before") == 6);
        before.close();
        // Owner read-write and group read, the bits that the forced replacement is later checked
        // to keep.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // As root the file is handed to another uid and gid, since root may write any file it
        // owns. Otherwise the owner's write bit is removed, so the file cannot be written without
        // --force either way.
        if (geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        else
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        // Without --force the run is refused with code 2 and a hint to add --force, and the
        // content stays "before".
        ended = tabel(exportMarch + QStringList{"-o", path});
        QCOMPARE(ended.code, 2);
        QVERIFY2(ended.err.contains("добавьте --force"), qPrintable(ended.err));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("before"));
        kept.close();
        // Only root can check the replacement, because a non-root run cannot write the read-only
        // file even with --force.
        if (geteuid() == 0) {
            ended = tabel(exportMarch + QStringList{"--force", "-o", path});
            QVERIFY2(ended.code == 0, qPrintable(ended.err));
            QVERIFY(!cellsOf(path).isEmpty());
            // Only the four owner, group and other read/write bits are compared: the replaced file
            // must still be owner read-write and group read, with no read for others.
            QCOMPARE(QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        }

        // A folder that takes no file: one Russian sentence, the library's own words in the log.
        ended = tabel(exportMarch + QStringList{"-o", "/proc/march.xlsx"});
        QCOMPARE(ended.code, 2);
        QCOMPARE(ended.err.count('\n'), 1);
        QVERIFY2(ended.err.startsWith("Не удалось записать файл /proc/march.xlsx") || ended.err.startsWith("Папка"),
                 qPrintable(ended.err));
        QVERIFY2(!ended.err.contains("rror"), qPrintable(ended.err));

        // A name of 245 bytes (the limit is 255): the temporary name beside it is a short one.
        const QString longName = folder.filePath(QString(240, u'x') + ".xlsx");
        ended = tabel(exportMarch + QStringList{"-o", longName});
        QVERIFY2(ended.code == 0, qPrintable(ended.err));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // The statements of the month, and of one worker, as the timesheet's "Листки всем" writes them.
    void statementWritesTheWindowsPdf()
    {
        const int antonov = tdb->value("select id from accounts_dep.person where fio = 'Антонов А.А.'").toInt();
        // The first pass writes the statements of all workers and the second those of Antonov
        // only. The same output path is reused and written again on the second pass.
        for (const std::optional<int> worker : {std::optional<int>{}, std::optional<int>{antonov}}) {
            const QString path = dir_.filePath("command-statements.pdf");
            QStringList arguments{"statement", "--month", "2024-03", "-o", path, "--login", "7391"};
            if (worker)
                arguments << "--worker" << QString::number(*worker);
            const Ended ended = tabel(arguments);
            QVERIFY2(ended.code == 0, qPrintable(ended.err));
            const QString windows = dir_.filePath("window-statements.pdf");
            QVERIFY(writePayStatements(dm->db, {2024, 3, 1}, worker, windows));
            const QStringList pages = pdfPages(path);
            // The fixture has two workers, so the whole month gives two pages and one worker gives
            // one.
            QCOMPARE(pages.size(), worker ? 1 : 2);
            QCOMPARE(pages, pdfPages(windows));
        }
    }

    // A planted difference: listed with exit code 1, repaired, then none; a closed month keeps it.
    void checkFindsAndRepairs()
    {
        // Every shift-1 timesheet row that has a value for day 5 is set to 3. This plants a
        // disagreement between the timesheet and the records it was rebuilt from.
        tdb->run("update accounts_dep.h_tabel set d5 = 3 where smena = 1 and d5 is not null");
        // The expected line is made by the library's own differenceText. value(0) gives a default
        // difference when none is found, and its empty text fails the next check.
        const QString line = differenceText(findMonthDifferences(tdb->db(), {2024, 3, 1}).value(0));
        QVERIFY(!line.isEmpty());
        const QStringList check{"check", "--month", "2024-03", "--login", "7391"};
        Ended ended = tabel(check);
        QCOMPARE(ended.code, 1);
        // stdout must be exactly this line plus a newline, so the planted change has to produce
        // one difference line.
        QCOMPARE(ended.out, line + '\n');
        QCOMPARE(ended.err, QString());

        // For scripts: each differing cell as a JSON object and a CSV line, the same cells.
        const QVector<CellDifference> found = findMonthDifferences(tdb->db(), {2024, 3, 1});
        ended = tabel(check + QStringList{"--format", "json"});
        QCOMPARE(ended.code, 1);
        // The JSON cells must be in the same order as findMonthDifferences returns them. A null
        // timesheet or records value stands for the empty string in the found difference.
        const QJsonArray cells = QJsonDocument::fromJson(ended.out.toUtf8()).array();
        QCOMPARE(cells.size(), found.size());
        for (int i = 0; i < found.size(); ++i) {
            const QJsonObject cell = cells[i].toObject();
            QCOMPARE(cell["worker"].toInt(), found[i].workerId);
            QCOMPARE(cell["name"].toString(), found[i].workerName);
            QCOMPARE(cell["shift"].toInt(), found[i].shiftNo);
            QCOMPARE(cell["day"].toInt(), found[i].day);
            QCOMPARE(cell["timesheet"].isNull() ? QString() : QString::number(cell["timesheet"].toInt()),
                     found[i].inTimesheet);
            QCOMPARE(cell["records"].isNull() ? QString() : QString::number(cell["records"].toInt()),
                     found[i].fromRecords);
        }
        ended = tabel(check + QStringList{"--format", "csv"});
        const QStringList csv = ended.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(csv.value(0), QStringLiteral("worker,name,shift,kind,night,day,timesheet,records"));
        // The header plus one CSV line per differing cell.
        QCOMPARE(csv.size(), found.size() + 1);
        QCOMPARE(tabel(check + QStringList{"--format", "xml"}).code, 2);

        // With the month closed, --repair is refused with code 3 and the next check still exits 1,
        // showing that nothing was repaired.
        tdb->run("insert into tabel.closed_month values (2024, 3, now(), 'бухгалтерия')");
        ended = tabel(check + QStringList{"--repair"});
        QCOMPARE(ended.code, 3);
        QCOMPARE(ended.err, QStringLiteral("Месяц 03.2024 закрыт. Изменения запрещены.\n"));
        QCOMPARE(tabel(check).code, 1);

        tdb->run("delete from tabel.closed_month");
        // "plavik" is the login refused in the viewer rows, so the repair is refused here too.
        QCOMPARE(tabel({"check", "--month", "2024-03", "--repair", "--login", "plavik"}).code, 3);
        // Quiet for cron: a repair that succeeds says nothing.
        ended = tabel(check + QStringList{"--repair", "--quiet"});
        QVERIFY2(ended.code == 0, qPrintable(ended.err));
        QCOMPARE(ended.out + ended.err, QString());
        ended = tabel(check);
        QCOMPARE(ended.code, 0);
        QCOMPARE(ended.out, QString());
        // Even with no differences the JSON output is still an array, printed as "[" and "]" on
        // their own lines.
        QCOMPARE(tabel(check + QStringList{"--format", "json"}).out.trimmed(), QStringLiteral("[\n]"));
        // "previous" is the month before today, which the fixture never fills, so a quiet check of
        // it exits 0.
        QCOMPARE(tabel({"check", "--month", "previous", "--quiet", "--login", "7391"}).code, 0);
    }

    // Closing and opening a month from a script, with the windows' refusals and the history.
    void closeAndOpenAMonth()
    {
        const QStringList march{"--month", "2024-03", "--login", "7391"};
        // The same planted difference as in checkFindsAndRepairs; closing the month still succeeds
        // with it.
        tdb->run("update accounts_dep.h_tabel set d5 = 3 where smena = 1 and d5 is not null");
        QCOMPARE(tabel(QStringList{"close", "--month", "2024-03", "--login", "plavik"}).err,
                 QStringLiteral("Недостаточно прав для закрытия и открытия месяцев.\n"));
        Ended ended = tabel(QStringList{"close"} + march);
        QVERIFY2(ended.code == 0, qPrintable(ended.err));
        ended = tabel(QStringList{"close"} + march);
        QCOMPARE(ended.code, 3);
        QCOMPARE(ended.err, QStringLiteral("Месяц 03.2024 уже закрыт.\n"));
        // A closed month refuses a repair with code 3, and open without --reason is an argument
        // error with code 2.
        QCOMPARE(tabel(QStringList{"check", "--repair"} + march).code, 3);
        QCOMPARE(tabel(QStringList{"open"} + march).code, 2);
        ended = tabel(QStringList{"open", "--reason", "Ошибка в часах"} + march);
        QVERIFY2(ended.code == 0, qPrintable(ended.err));
        // The log rows for tabel.closed_month are joined in id order. The close row has no reason,
        // which leaves the trailing space before the "; ".
        QCOMPARE(tdb->value("select string_agg(action || ' ' || command || ' ' || coalesce(new_row->>'reason', ''), "
                            "'; ' order by id) from tabel.change_log where table_name = 'tabel.closed_month'")
                     .toString(),
                 QStringLiteral("close Закрыть месяц 03.2024 ; open Открыть месяц 03.2024 Ошибка в часах"));
    }

    // The journal of a period as a file: the same changes as the history holds, names beside ids;
    // the journal's roles; a period without changes.
    void historyAsAFile()
    {
        QTemporaryDir folder;
        // From today to tomorrow covers every change the fixture and the commands made during this
        // test.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        const QStringList period{"history", "--from", today, "--to", tomorrow};
        Ended ended = tabel(period + QStringList{"--login", "plavik", "-o", folder.filePath("today.json")});
        QVERIFY2(ended.code == 0, qPrintable(ended.err));
        // The fixture's writes, and the build record the command wrote before it read.
        const int logged = tdb->count("select count(*) from tabel.change_log where at >= current_date");
        QVERIFY(logged > 0);
        QFile json(folder.filePath("today.json"));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonArray changes = QJsonDocument::fromJson(json.readAll()).array();
        QCOMPARE(changes.size(), logged);
        // The first change is one of the fixture's writes, made outside the program, so its role
        // is "вне программы".
        QCOMPARE(changes.first().toObject()["role"].toString(), QStringLiteral("вне программы"));
        ended = tabel(period + QStringList{"--login", "7391", "--format", "csv", "-o", folder.filePath("today.csv")});
        QVERIFY2(ended.code == 0, qPrintable(ended.err));
        QFile csv(folder.filePath("today.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readLine().startsWith("at,role,user,host,action,table,row,worker,worker_name,day,changes"));
        // With no --format the file type follows the -o suffix: .xlsx is written, while .txt is
        // refused with code 2.
        ended = tabel(period + QStringList{"--login", "7391", "-o", folder.filePath("today.xlsx")});
        QVERIFY2(ended.code == 0, qPrintable(ended.err));
        QCOMPARE(cellsOf(folder.filePath("today.xlsx"))["J1"].toObject()["value"].toString(), QStringLiteral("Изменения"));
        QCOMPARE(tabel(period + QStringList{"--login", "7391", "-o", folder.filePath("today.txt")}).code, 2);
        // The warehouse login may not read the journal, so the run ends with code 3.
        QCOMPARE(tabel(period + QStringList{"--login", "tumov", "-o", folder.filePath("w.json")}).code, 3);
        ended = tabel(QStringList{"history", "--from", "2001-01-01", "--to", "2001-02-01", "--login", "7391", "-o",
                                  folder.filePath("none.json")});
        // A period without changes ends with code 5 and leaves no file, as the other commands do.
        QCOMPARE(ended.code, 5);
        QVERIFY(!QFile::exists(folder.filePath("none.json")));
    }

    // A database without its server is refused, not run against the local default; PGDATABASE
    // and PGHOST name them where the command line does not.
    void connectionFromArgumentsOrEnvironment()
    {
        const QStringList check{"check", "--month", "2024-03", "--login", "7391"};
        // With PGHOST and PGDATABASE emptied and only a database name given, the program must
        // refuse with code 2 instead of connecting to a local default server.
        Ended ended = tabel(check, {{"PGHOST", ""}, {"PGDATABASE", ""}}, QStringList{tdb->settings().database});
        QCOMPARE(ended.code, 2);
        QCOMPARE(ended.err, QStringLiteral("Для базы данных «%1» не указан сервер: укажите его после базы данных или в "
                                           "PGHOST.\n")
                                .arg(tdb->settings().database));
        ended = tabel(check, {{"PGHOST", tdb->settings().host}}, QStringList{tdb->settings().database});
        QVERIFY2(ended.code == 0, qPrintable(ended.err));
        // An empty connection list leaves both the database and the host to the environment.
        ended = tabel(check, {{"PGHOST", tdb->settings().host}, {"PGDATABASE", tdb->settings().database}}, QStringList{});
        QVERIFY2(ended.code == 0, qPrintable(ended.err));
    }

    // Without a display the windows do not start: one sentence and code 6, not Qt's abort.
    void windowsWithoutADisplay()
    {
        // With no arguments the program starts its windows. Clearing every display variable must
        // give code 6 and a sentence, not a Qt abort.
        const Ended ended = tabel({}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
        QCOMPARE(ended.code, 6);
        QVERIFY2(ended.err.startsWith("Окна программы не запустить: нет экрана"), qPrintable(ended.err));
    }

    void helpIsRussianAndNeedsNoDatabase()
    {
        // PGPORT 1 points at a server that does not answer, so a successful exit shows that help
        // never connects.
        const Ended ended = tabel({"--help"}, {{"PGPORT", "1"}});
        QCOMPARE(ended.code, 0);
        for (const char* line : {"tabel export timesheet", "tabel report", "tabel statement", "tabel check", "Коды завершения"})
            QVERIFY2(ended.out.contains(QString::fromUtf8(line)), line);
        // One command's help: its own lines, the common options and the exit codes.
        for (const QStringList& asked : {QStringList{"help", "check"}, QStringList{"check", "--help"}}) {
            const Ended one = tabel(asked, {{"PGPORT", "1"}});
            QCOMPARE(one.code, 0);
            QVERIFY2(one.out.startsWith("  tabel check --month"), qPrintable(one.out));
            QVERIFY(!one.out.contains("tabel report"));
            QVERIFY(one.out.contains("Коды завершения"));
        }
    }
};

// The windows are built in this process, so they depend on the application object that QTEST_MAIN
// creates.
QTEST_MAIN(CommandsTest)
#include "test_commands.moc"
