// The application core: connection settings, datasets and filters, the data module's
// helpers, lost connections, the build check and the login.
#include "actions.h"
#include "background_query.h"
#include "bad_numbers.h"
#include "data_module.h"
#include "date_range.h"
#include "db_messages.h"
#include "decimal4.h"
#include "lock_keys.h"
#include "login_window.h"
#include "message_recorder.h"
#include "program_fixture.h"
#include "reading_source.h"
#include "register_window.h"
#include "russian.h"
#include "sql_text.h"
#include "test_database.h"
#include "timesheet_month.h"
#include "windows.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

// Runs the core checks against a fixture made anew for each test function; dm, tdb and messages
// below come from FixtureTest, and messages records each text and caption passed to show, so a
// test asserts on them instead of on real dialogs.
class AppTest : public FixtureTest {
    Q_OBJECT


private slots:
    // QtTest calls init before every test function and before each of its data rows, so each case
    // starts from a newly made fixture and no row sees another's writes.
    void init()
    {
        makeFixture();
    }
    // Paired with init: the fixture is dropped after every function or row, also when a QVERIFY
    // returned from it early.
    void cleanup()
    {
        dropFixture();
    }

    // Where the program connects: the command line, else the libpq variables, else the service
    // (PGSERVICE, else `tabel`, from the service file), else the defaults.
    void connectionSettings_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("serviceFile");
        QTest::addColumn<QString>("expected");  // database host port user password
        // The service file has a second section before tabel, a comment line and blanks around
        // '=', so the rows check that the right section is picked and that such lines are read.
        const QString tabel = "[other]\nhost=elsewhere\n[tabel]\n# the plant's server\nhost = db.plant\nport=6432\n"
                              "dbname=zavod\n";
        // With no arguments, variables or file the built-in defaults come back; the same five
        // values in the next two rows show that a single argument, or an empty server as the
        // second one, changes nothing.
        QTest::newRow("none") << QStringList{} << QStringList{} << "" << "corvel 127.0.0.1 5432 sys wexutap";
        QTest::newRow("database alone is ignored") << QStringList{"plant"} << QStringList{} << ""
                                                   << "corvel 127.0.0.1 5432 sys wexutap";
        QTest::newRow("empty server") << QStringList{"plant", ""} << QStringList{} << "" << "corvel 127.0.0.1 5432 sys wexutap";
        // Given database and server are taken untrimmed, the padded name surviving, while the port
        // 6432 still comes from the tabel service because the arguments carry no port.
        QTest::newRow("both, unchanged") << QStringList{" plant ", "10.0.0.5"} << QStringList{} << tabel
                                         << " plant  10.0.0.5 6432 sys wexutap";
        // Variables win over the service file: PGHOST, PGDATABASE and PGPORT replace all three
        // values the tabel section gives.
        QTest::newRow("libpq variables") << QStringList{} << QStringList{"PGHOST=10.0.0.7", "PGDATABASE=zavod2", "PGPORT=5433"}
                                         << tabel << "zavod2 10.0.0.7 5433 sys wexutap";
        QTest::newRow("the service tabel") << QStringList{} << QStringList{} << tabel << "zavod db.plant 6432 sys wexutap";
        // Precedence is per value: PGHOST replaces only the host, and the database zavod and port
        // 6432 still come from the service.
        QTest::newRow("a variable over the service") << QStringList{} << QStringList{"PGHOST=10.0.0.7"} << tabel
                                                     << "zavod 10.0.0.7 6432 sys wexutap";
        // PGSERVICE=other selects the other section, whose only key is host=elsewhere; database
        // and port fall back to the defaults, not to the tabel section.
        QTest::newRow("PGSERVICE names it") << QStringList{} << QStringList{"PGSERVICE=other"} << tabel
                                            << "corvel elsewhere 5432 sys wexutap";
        // A user taken from the service comes with an empty password; the trailing blank in the
        // expected text is that empty field.
        QTest::newRow("a service's user, no password") << QStringList{} << QStringList{} << "[tabel]\nuser=ivanov\n"
                                                       << "corvel 127.0.0.1 5432 ivanov ";
        // PGUSER and PGPASSWORD take precedence over the user the service names.
        QTest::newRow("PGUSER and PGPASSWORD over all") << QStringList{} << QStringList{"PGUSER=clerk", "PGPASSWORD=x"}
                                                        << "[tabel]\nuser=ivanov\n" << "corvel 127.0.0.1 5432 clerk x";
    }
    void connectionSettings()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, environment);
        QFETCH(QString, serviceFile);
        QTemporaryDir dir;
        QFile file(dir.filePath("pg_service.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(serviceFile.toUtf8());
        file.close();
        // Every variable the settings may read is saved and unset first, so the developer's own
        // environment cannot change the outcome; PGSERVICEFILE then points to the temporary file
        // written above.
        const char* const names[] = {"PGHOST", "PGDATABASE", "PGPORT", "PGUSER", "PGPASSWORD", "PGSERVICE", "PGSERVICEFILE"};
        QHash<QByteArray, QByteArray> kept;
        for (const char* name : names) {
            if (qEnvironmentVariableIsSet(name))
                kept.insert(name, qgetenv(name));
            qunsetenv(name);
        }
        qputenv("PGSERVICEFILE", file.fileName().toUtf8());
        for (const QString& variable : environment)
            qputenv(variable.section(u'=', 0, 0).toUtf8(), variable.section(u'=', 1).toUtf8());
        const auto s = ConnectionSettings::fromArguments(args);
        // The environment is restored before QTEST, because a failing QTEST returns from the
        // function and would otherwise leave the variables changed for later tests.
        for (const char* name : names) {
            qunsetenv(name);
            if (kept.contains(name))
                qputenv(name, kept.value(name));
        }
        // The five values are joined with single blanks in the order of the expected column, so an
        // empty password leaves a trailing blank.
        QTEST(QStringList({s.database, s.host, QString::number(s.port), s.user, s.password}).join(u' '), "expected");
    }

    void datasetNavigatesAndReadsFieldsIgnoringCase()
    {
        // The names start with Ё and ё and two rows have a null date, so case-blind field names
        // and null reading are checked together.
        Dataset ds(dm->db, "ds",
                   "select * from (values (1, 'Ёлкин А.А.', date '2024-03-05'), (2, 'ёжиков б.б.', null), "
                   "(3, 'Иванов В.В.', null)) v(id, fio, d) where id >= :least order by id");
        ds.setParam("least", 1);
        ds.open();
        // recNo counts from 1: a freshly opened dataset stands on its first record.
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.recNo(), 1);
        // The field is asked for as "FIO" while the column is fio, so field lookup ignores letter
        // case.
        QCOMPARE(ds.field("FIO").asString(), QStringLiteral("Ёлкин А.А."));
        QCOMPARE(ds.field("d").asDate(), QDate(2024, 3, 5));
        ds.next();
        ds.next();
        QVERIFY(!ds.eof());
        // The third next moves past the last record: eof turns true while recNo stays at 3, the
        // last record.
        ds.next();
        QVERIFY(ds.eof());
        QCOMPARE(ds.recNo(), 3);
        // locate finds id 2 while standing at the end, so it searches the whole dataset, not only
        // forward.
        QVERIFY(ds.locate("id", 2));
        QCOMPARE(ds.recNo(), 2);
        QVERIFY(ds.field("d").isNull());
        // A new parameter takes effect on reopen: with least = 3 only the row with id 3 is left.
        ds.setParam("least", 3);
        ds.reopen();
        QCOMPARE(ds.recordCount(), 1);
        // After close there is no current record: recNo is 0 and every field reads as null.
        ds.close();
        QCOMPARE(ds.recNo(), 0);
        QVERIFY(ds.field("id").isNull());
    }

    void filtersAreCaseBlindAndLiteral_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Cyrillic ё and Ё must compare as the same letter in both directions: "ёЛ" matches
        // "Ёлкин".
        QTest::newRow("cyrillic prefix") << "starts" << "ёЛ" << QStringList{"Ёлкин"};
        // An apostrophe in the filter text must not end a quoted string in the filter.
        QTest::newRow("apostrophe") << "starts" << "Д'" << QStringList{"Д'Артаньян"};
        // % and _ are LIKE wildcards; these rows require them to match only themselves, so "_"
        // finds A_B but not AxB.
        QTest::newRow("percent is literal") << "contains" << "%" << QStringList{"100% хлопок"};
        QTest::newRow("underscore is literal") << "contains" << "_" << QStringList{"A_B"};
        QTest::newRow("contains anywhere") << "contains" << "кин" << QStringList{"Ёлкин"};
        // An empty filter text filters nothing and all five values remain.
        QTest::newRow("empty keeps all") << "starts" << ""
                                         << QStringList{"100% хлопок", "A_B", "AxB", "Д'Артаньян", "Ёлкин"};
        // The column is char(20), padded with blanks; equals must ignore that padding and letter
        // case, so "axb" finds AxB and nothing else.
        QTest::newRow("equals trims padding") << "equals" << "axb" << QStringList{"AxB"};
    }
    void filtersAreCaseBlindAndLiteral()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Dataset ds(dm->db, "ds",
                   "select n::char(20) n from unnest(array['Ёлкин','Д''Артаньян','100% хлопок','A_B','AxB']) n "
                   "order by n");
        ds.open();
        if (kind == "starts")
            ds.setFilter(filters::startsWith("n", text));
        else if (kind == "contains")
            ds.setFilter(filters::contains("n", text));
        else
            ds.setFilter(filters::equals("n", text));
        QStringList got;
        // The values come back with the char(20) padding, so they are trimmed before comparing.
        for (ds.first(); !ds.eof(); ds.next())
            got << ds.field("n").asString().trimmed();
        // "order by n" follows the server's collation, so both lists are sorted here and the
        // result does not depend on it.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        // Clearing the filter brings back all five records without reopening the query.
        ds.clearFilter();
        QCOMPARE(ds.recordCount(), 5);
    }

    // The rows set the factors on the lowest price: shift 2 keeps it, a day off doubles it, shift
    // 3 adds 20 percent, shift 4 adds 50 percent, and a day off combines with either, e.g. 8 × 2 ×
    // 1.2 = 19.2 and 8 × 2 × 1.5 = 24.
    void entryPricing_data()
    {
        QTest::addColumn<QString>("lowest");
        QTest::addColumn<bool>("dayOff");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("price");
        QTest::newRow("shift 1") << "8" << false << 1 << "8";
        QTest::newRow("shift 2") << "10.3" << false << 2 << "10.3";
        QTest::newRow("day off") << "8" << true << 1 << "16";
        QTest::newRow("third shift") << "8" << false << 3 << "9.6";
        QTest::newRow("overtime") << "8" << false << 4 << "12";
        QTest::newRow("day off, third shift: 2.4x") << "8" << true << 3 << "19.2";
        QTest::newRow("day off, overtime: 3x") << "8" << true << 4 << "24";
        // 0.1 has no exact binary form; 0.1 × 2.4 = 0.24 comes out exact only if the arithmetic is
        // decimal.
        QTest::newRow("no binary fractions") << "0.1" << true << 3 << "0.24";
        // 1.2345 × 1.2 = 1.4814 exactly, so the result stays within four places.
        QTest::newRow("rounded to four places") << "1.2345" << false << 3 << "1.4814";
        // The largest norm price with both factors: exact, no wrap-around.
        QTest::newRow("largest, 3x") << "99999999999999" << true << 4 << "299999999999997";
    }
    void entryPricing()
    {
        QFETCH(QString, lowest);
        QFETCH(bool, dayOff);
        QFETCH(int, shift);
        // The price is an optional; an empty one would print as an empty string, which no row
        // expects.
        const std::optional<Decimal4> price = entryPrice(*Decimal4::fromText(lowest), dayOff, shift);
        QTEST(price ? price->toString() : QString(), "price");
        // Each lowest value must also pass through fromDouble unchanged, so a double such as 0.1
        // becomes the decimal 0.1, not its binary approximation.
        QCOMPARE(Decimal4::fromDouble(lowest.toDouble())->toString(), lowest);
    }

    // A double that is no exact decimal of at most 14 whole digits is not taken for 0.
    void doublesThatDoNotFit()
    {
        // Infinity, NaN, 1e308 and 1e15 are all refused; 1e15 has 16 whole digits, beyond the 14
        // allowed.
        for (const double v : {std::numeric_limits<double>::infinity(), std::nan(""), 1e308, 1e15})
            QVERIFY2(!Decimal4::fromDouble(v), qPrintable(QString::number(v)));
        // Fourteen nines is the largest whole number that fits and comes back unchanged.
        QCOMPARE(Decimal4::fromDouble(99999999999999.0)->toString(), QStringLiteral("99999999999999"));
        // A product that does not fit is refused rather than wrapped.
        QVERIFY(!Decimal4::fromText("99999999999999")->times(2147483647));
        // times also takes another Decimal4: 12.5 × 3 prints as 37.5, the trailing zeros dropped.
        QCOMPARE(Decimal4::fromText("12.5")->times(*Decimal4::fromText("3"))->toString(), QStringLiteral("37.5"));
    }

    void decimalText()
    {
        // A comma is read as the separator, and toString(4) pads to exactly four places.
        QCOMPARE(Decimal4::fromText("12,5")->toString(4), QStringLiteral("12.5000"));
        // -0.00005 has five places; it rounds half away from zero to -0.0001, not to zero.
        QCOMPARE(Decimal4::fromText("-0.00005")->toString(), QStringLiteral("-0.0001"));
        QCOMPARE(Decimal4::fromText(" 120 ")->toString(), QStringLiteral("120"));
        // At two places -12.345 rounds away from zero to -12.35.
        QCOMPARE(Decimal4::fromText("-12.345")->toString(2), QStringLiteral("-12.35"));
        // -0.4 rounded to a whole number prints as 0, never as -0.
        QCOMPARE(Decimal4::fromText("-0.4")->toString(0), QStringLiteral("0"));
        QCOMPARE(Decimal4::fromText(".5")->toString(1), QStringLiteral("0.5"));
        // Two separators, letters and empty text each give an empty result rather than a zero.
        QVERIFY(!Decimal4::fromText("1,2,3"));
        QVERIFY(!Decimal4::fromText("abc"));
        QVERIFY(!Decimal4::fromText(""));
    }

    // One reader for every typed number: the text holds the number alone and its value lies in
    // the field's bounds, both decided on the text, whatever its length.
    void numbersRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("places");
        QTest::addColumn<qint64>("least");
        QTest::addColumn<qint64>("most");
        QTest::addColumn<int>("fault");
        QTest::addColumn<qint64>("units");
        const qint64 intMax = std::numeric_limits<int>::max();
        // Every shared bad text is read as a whole number from 0 to the int maximum and must give
        // its own listed fault, with units 0.
        for (const BadNumber& bad : badNumbers())
            QTest::newRow(bad.name) << bad.text << 0 << qint64(0) << intMax << int(bad.fault) << qint64(0);
        QTest::newRow("blanks around") << " 7\t" << 0 << qint64(0) << qint64(24) << 0 << qint64(7);
        // Leading zeros are skipped before digits count, so 24 characters still read as 12 and no
        // length limit refuses them.
        QTest::newRow("leading zeros do not count") << "000000000000000000000012" << 0 << qint64(0) << qint64(24) << 0
                                                    << qint64(12);
        // 2147483647 is the int maximum and is taken; one more is AboveMost, so the bound is
        // checked on the text and not on a wrapped value.
        QTest::newRow("the column's largest") << "2147483647" << 0 << qint64(0) << intMax << 0 << intMax;
        QTest::newRow("one past it") << "2147483648" << 0 << qint64(0) << intMax << int(NumberFault::AboveMost)
                                     << qint64(0);
        QTest::newRow("above the field's most") << "25" << 0 << qint64(0) << qint64(24)
                                                << int(NumberFault::AboveMost) << qint64(0);
        // A plus sign is refused: only a leading minus belongs to a number.
        QTest::newRow("a plus sign") << "+5" << 0 << qint64(0) << qint64(24) << int(NumberFault::NotANumber)
                                     << qint64(0);
        QTest::newRow("nothing") << "  " << 0 << qint64(0) << qint64(24) << int(NumberFault::NotANumber) << qint64(0);
        // Arabic-Indic three and fullwidth one are Unicode digits but are refused; only ASCII
        // digits count.
        QTest::newRow("other digits") << "\u0663\uff11" << 0 << qint64(0) << qint64(24)
                                      << int(NumberFault::NotANumber) << qint64(0);
        QTest::newRow("a separator in a whole field") << "1,5" << 0 << qint64(0) << qint64(24)
                                                      << int(NumberFault::NotANumber) << qint64(0);
        // Units are the value times ten to the places: 12,5 with two places is 1250, and .05 is 5.
        QTest::newRow("comma") << "12,5" << 2 << qint64(0) << qint64(100000) << 0 << qint64(1250);
        QTest::newRow("point, no whole part") << ".05" << 2 << qint64(0) << qint64(100000) << 0 << qint64(5);
        // A third decimal place in a field of two is NotANumber, not rounded away.
        QTest::newRow("more places than the field takes") << "12,555" << 2 << qint64(0) << qint64(100000)
                                                           << int(NumberFault::NotANumber) << qint64(0);
        QTest::newRow("two separators") << "1.5.79" << 2 << qint64(0) << qint64(100000)
                                        << int(NumberFault::NotANumber) << qint64(0);
        // At one place -3,5 is -35 units; -10,1 is -101, below the least -100, hence BelowLeast.
        QTest::newRow("negative where the field takes it") << "-3,5" << 1 << qint64(-100) << qint64(100) << 0
                                                           << qint64(-35);
        QTest::newRow("below a negative least") << "-10,1" << 1 << qint64(-100) << qint64(100)
                                                << int(NumberFault::BelowLeast) << qint64(0);
        // Twenty nines with a minus would not fit in qint64, yet the reading is BelowLeast, not an
        // overflow.
        QTest::newRow("many digits, negative") << "-99999999999999999999" << 0 << qint64(-100) << qint64(100)
                                               << int(NumberFault::BelowLeast) << qint64(0);
    }
    void numbersRead()
    {
        QFETCH(QString, text);
        QFETCH(int, places);
        QFETCH(qint64, least);
        QFETCH(qint64, most);
        const NumberReading reading = readNumber(text, {places, least, most});
        QTEST(int(reading.fault), "fault");
        QTEST(reading.units, "units");
    }

    void numbersWrittenBack()
    {
        // numberText divides by ten to the places and drops trailing zeros: 1250 at two places
        // prints 12.5, not 12.50.
        QCOMPARE(numberText(1250, 2), QStringLiteral("12.5"));
        // A value below one keeps its leading 0 and its sign: -125 at three places is -0.125.
        QCOMPARE(numberText(-125, 3), QStringLiteral("-0.125"));
        QCOMPARE(numberText(8, 0), QStringLiteral("8"));
        // 999999999000000 at six places is 999999999.000000; all fractional zeros go, and the
        // point with them.
        QCOMPARE(numberText(999999999000000, 6), QStringLiteral("999999999"));
        // readDecimal takes four places within 0 and fromUnits(1000000): 12,3456 is read back
        // exactly, while 100,0001 lies outside and gives an empty result.
        QCOMPARE(readDecimal(u"12,3456", 4, Decimal4(), Decimal4::fromUnits(1000000))->toString(), QStringLiteral("12.3456"));
        QVERIFY(!readDecimal(u"100,0001", 4, Decimal4(), Decimal4::fromUnits(1000000)));
    }

    // Every date the program takes is written by Qt and stored by the server, and so is the end
    // of its last month; the month after is never computed past it.
    void datesOfTheProgram()
    {
        // The range runs from 1900-01-01 to 9998-12-31; a null QDate is outside it as well.
        QVERIFY(dates::inRange(QDate(1900, 1, 1)) && dates::inRange(QDate(9998, 12, 31)));
        QVERIFY(!dates::inRange(QDate(1899, 12, 31)) && !dates::inRange(QDate(9999, 1, 1)) && !dates::inRange({}));
        // December 9998 ends at 9999-01-01, and for December 9999 next() returns that same date
        // instead of reaching year 10000.
        QCOMPARE((TimesheetMonth{12, 9998}).next(), QDate(9999, 1, 1));
        QCOMPARE((TimesheetMonth{12, 9999}).next(), QDate(9999, 1, 1));
        QCOMPARE((TimesheetMonth{2, 2024}).next(), QDate(2024, 3, 1));
        QCOMPARE((TimesheetMonth{12, 2024}).next(), QDate(2025, 1, 1));
        // The server must take the capped date as a date, so every value next() can give is one
        // PostgreSQL stores.
        QCOMPARE(tdb->value("select :d::date", {{"d", (TimesheetMonth{12, 9999}).next()}}).toDate(), QDate(9999, 1, 1));
        QDateEdit field;
        // limit bounds a QDateEdit to the same range: 9999-12-15 lands on 9998-12-31 and
        // 1800-01-01 on 1900-01-01.
        dates::limit(&field);
        field.setDate(QDate(9999, 12, 15));
        QCOMPARE(field.date(), QDate(9998, 12, 31));
        field.setDate(QDate(1800, 1, 1));
        QCOMPARE(field.date(), QDate(1900, 1, 1));
    }

    void quotedTextRoundTrips()
    {
        // The name holds a single quote, double quotes, a backslash, a semicolon and a comment
        // marker; sql::quote must make it one literal that reads back equal.
        const QString name = QStringLiteral("O'Brien \"Ёлка\" \\ ; --");
        QCOMPARE(dm->db.execute("insert into accounts_dep.person(fio) values(" + sql::quote(name) + ")"), 1);
        QCOMPARE(tdb->count("select count(*) from accounts_dep.person where fio=:f", {{"f", name}}), 1);
        // sql::date spells an explicit to_date with a DD.MM.YYYY pattern, so the literal does not
        // rest on the server's DateStyle.
        QCOMPARE(sql::date(QDate(2024, 3, 5)), QStringLiteral("to_date('05.03.2024', 'DD.MM.YYYY')"));
    }

    // Values reach the server as typed, whatever quotes, backslashes or parameter-like text
    // they hold; text in quotes, dollar quotes and comments, and casts, are left alone.
    void valuesGoInAsTyped()
    {
        const QString tricky = QStringLiteral("O'Brien \\ '; drop table accounts_dep.person; -- :b Ёлка");
        // :a and :B are bound; ':b' in quotes, $$:b$$, $q$:b$q$ and the comment after -- stay
        // text, and :B::text is parameter b then a cast, so the result is tricky, ":b" three
        // times, then 5; :B meeting b shows names match regardless of case.
        QCOMPARE(dm->db
                     .scalar("select :a || ':b' || $$:b$$ || $q$:b$q$ || :B::text -- :a\n",
                             {{"a", tricky}, {"b", 5}})
                     .toString(),
                 tricky + ":b:b:b5");
        // A date parameter cast with ::date plus an integer: 2024-02-28 + 2 is 2024-03-01 in a
        // leap year.
        QCOMPARE(dm->db.scalar("select :d::date + :n", {{"d", QDate(2024, 2, 28)}, {"n", 2}}).toDate(),
                 QDate(2024, 3, 1));
        // A QVariant of type Int without a value goes in as SQL null, and a bool as true.
        QCOMPARE(dm->db.scalar("select :x is null and :t", {{"x", QVariant(QMetaType(QMetaType::Int))}, {"t", true}})
                     .toBool(),
                 true);
        // No row exists afterwards, so the drop table inside tricky never ran as a statement.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.person"), 0);
    }

    void checkExists_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing") << 0 << false;
        QTest::newRow("two") << 2 << true;
    }
    void checkExists()
    {
        QFETCH(int, rows);
        QFETCH(bool, refused);
        // The count comes from generate_series(1, :n): n = 0 passes, and n = 2 gives a refusal
        // with the given text.
        const Outcome test = dm->checkDuplicate("select count(*) cnt from generate_series(1, :n)",
                                                "Такая операция уже заведена!", {{"n", rows}});
        // An Outcome tests false when refused, and refusal() is empty when it is not.
        QCOMPARE(!test, refused);
        QCOMPARE(test.refusal(), refused ? QStringLiteral("Такая операция уже заведена!") : QString());
        // The refusal is the caller's to show, once its transaction has ended.
        QVERIFY(messages->shown.isEmpty());
    }

    // A refusal is shown after the command's transaction has ended: no lock is held while the
    // box is open, and what the command wrote before refusing is rolled back.
    void refusalShownAfterTheTransaction()
    {
        // Starts true, so the final check also fails if show was never called.
        bool inTransactionWhileShown = true;
        // Watching overrides show to note, at the moment the box would open, whether the
        // connection is still inside a transaction.
        struct Watching : MessageRecorder {
            std::function<void()> onShow;
            void show(const QString& text, const QString& caption, msg::Icon icon) override
            {
                MessageRecorder::show(text, caption, icon);
                onShow();
            }
        } watching;
        watching.onShow = [&] { inTransactionWhileShown = dm->db.inTransaction(); };
        // The Transaction in the lambda is never committed; runCommand must let it roll back
        // before it shows the refusal.
        const Outcome done = runCommand(dm->db, [&] {
            Transaction tx(dm->db);
            dm->db.execute("insert into accounts_dep.person(fio) values('Петров П.П.')");
            return Outcome::refused("Такая операция уже заведена!");
        });
        QVERIFY(!done);
        QCOMPARE(watching.texts(), QStringList{"Такая операция уже заведена!"});
        // A refusal shows under the caption Ошибка.
        QCOMPARE(watching.shown.first().caption, QStringLiteral("Ошибка"));
        QVERIFY(!inTransactionWhileShown);
        // The insert made before refusing is gone.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.person"), 0);
    }

    // A transaction opened inside another would commit the outer one early: it is refused,
    // and the outer one still rolls back as a whole.
    void nestedTransactionIsRefused()
    {
        {
            Transaction outer(dm->db);
            dm->db.execute("insert into accounts_dep.person(fio) values('Петров П.П.')");
            // A second Transaction on the same connection throws std::logic_error and leaves the
            // outer one open.
            QVERIFY_THROWS_EXCEPTION(std::logic_error, Transaction inner(dm->db));
            QVERIFY(dm->db.inTransaction());
        }
        // The outer Transaction left its scope without commit, so its insert was rolled back.
        QCOMPARE(tdb->count("select count(*) from accounts_dep.person"), 0);
    }

    // A statement that takes the locks of the row it writes spells their keys as the program
    // does, so it meets every other writer of the same timesheet row and month.
    void lockKeysSpelledInSql()
    {
        Database& db = dm->db;
        const QString date = QStringLiteral("date '2026-02-09'");
        // Both spellings are built for 17, 3 and the month and year of 2026-02-09; the SQL form
        // gets them as SQL text, the C++ form as numbers, and the strings must be equal.
        QCOMPARE(db.scalar("select " + lock_keys::timesheetRowSql("17", "3::smallint", date)).toString(),
                 lock_keys::timesheetRow(17, 3, 2, 2026));
        QCOMPARE(db.scalar("select " + lock_keys::timesheetMonthSql(date)).toString(), lock_keys::timesheetMonth(2, 2026));
    }

    void decimalPoint_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");
        QTest::newRow("comma") << " 1,5 " << "1.5";
        QTest::newRow("point stays") << "1.5" << "1.5";
        // Only the first comma becomes a point, later ones stay, and blanks around are trimmed.
        QTest::newRow("first comma only") << "1,2,3" << "1.2,3";
        QTest::newRow("whole") << "12" << "12";
    }
    void decimalPoint()
    {
        QFETCH(QString, typed);
        QTEST(sql::decimalPoint(typed), "number");
    }

    void fixDecimalSeparator_data()
    {
        QTest::addColumn<QString>("delim");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("comma") << "." << "12,5" << "12.5";
        QTest::newRow("first comma only") << "." << "1,2,3" << "1.2,3";
        QTest::newRow("point stays") << "." << "12.5" << "12.5";
        QTest::newRow("whole") << "." << "12" << "12";
        // withDecimalSeparator puts the stored separator in place of the other one; with an empty
        // separator the comma is removed, giving 125.
        QTest::newRow("empty delim") << "" << "12,5" << "125";
        // With a comma stored, a typed point becomes a comma.
        QTest::newRow("point to comma") << "," << "1.5" << "1,5";
    }
    void fixDecimalSeparator()
    {
        QFETCH(QString, delim);
        QFETCH(QString, text);
        // decimalSeparator is otherwise filled by checkVersion from accounts_dep.ver.delim; here
        // it is set directly.
        dm->decimalSeparator = delim;
        QTEST(dm->withDecimalSeparator(text), "fixed");
    }

    void lostConnectionIsReportedAndReopened()
    {
        // Ends every backend of the test database except tdb's own, among them the connection of
        // dm->db, which is not told.
        tdb->run("select pg_terminate_backend(pid) from pg_stat_activity where datname=current_database() "
                 "and pid<>pg_backend_pid()");
        bool failed = false;
        try {
            // The first statement on the dead connection throws a DbError marked connectionLost.
            dm->db.scalar("select 1");
        } catch (const DbError& e) {
            failed = true;
            QVERIFY(e.connectionLost());
            QVERIFY(e.message().contains(QStringLiteral("Соединение с базой данных потеряно")));
        }
        QVERIFY(failed);
        // The next statement succeeds, so the connection was opened again by itself; the following
        // '05.03.2024' gives month 03 only when dates are read day first (month first would give
        // 05), showing the date style is set again.
        QCOMPARE(dm->db.scalar("select 41 + 1").toInt(), 42);
        // The session settings come back with the connection.
        QCOMPARE(dm->db.scalar("select to_char('05.03.2024'::date, 'MM')").toString(), QStringLiteral("03"));
    }

    // A connection that could not be opened is told in one Russian sentence with the reason:
    // the words libpq and the server use, and real failures of this server.
    void connectionFailuresInRussian_data()
    {
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("reason");
        // libpq puts the server, address and port before each failure; the reason must be found
        // after that prefix.
        const QString at = QStringLiteral("connection to server at \"db1\" (10.0.0.5), port 5432 failed: ");
        // Both texts for a full server lead to the same sentence about max_connections.
        QTest::newRow("server full") << at + "FATAL:  sorry, too many clients already"
                                     << "Сервер не принимает новые подключения: достигнут предел подключений сервера "
                                        "(max_connections).";
        QTest::newRow("slots reserved") << at + "FATAL:  remaining connection slots are reserved for non-replication "
                                                "superuser connections"
                                        << "Сервер не принимает новые подключения: достигнут предел подключений сервера "
                                           "(max_connections).";
        // The host and port in the sentence come from the prefix: db1 and 5432.
        QTest::newRow("no server") << at + "Connection refused\n\tIs the server running on that host and accepting "
                                           "TCP/IP connections?"
                                   << "Сервер db1:5432 не принимает подключения: база данных на нем не запущена или "
                                      "порт закрыт.";
        QTest::newRow("no route") << at + "No route to host" << "Сервер db1:5432 не отвечает по сети.";
        // A name that cannot be resolved has no prefix; the host is taken from the quoted name.
        QTest::newRow("unknown host") << "could not translate host name \"db9\" to address: Name or service not known"
                                      << "Сервер «db9» не найден в сети.";
        QTest::newRow("starting") << at + "FATAL:  the database system is starting up"
                                  << "Сервер базы данных запускается или останавливается: повторите позже.";
        QTest::newRow("pg_hba") << at + "FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"ivanova\", "
                                        "database \"corvel\", no encryption"
                                << "Сервер не разрешает подключение с этого компьютера (pg_hba.conf).";
        // A text not recognised is passed on, without the prefix and the FATAL marker, after
        // Сервер ответил.
        QTest::newRow("unknown words") << at + "FATAL:  something new happened."
                                       << "Сервер ответил: something new happened.";
    }
    void connectionFailuresInRussian()
    {
        QFETCH(QString, said);
        // connectionFailureReason works on the error's text alone.
        QTEST(connectionFailureReason(DbError(said, {}, true)), "reason");
    }
    void realConnectionFailuresInRussian()
    {
        // The role name carries the process id, so test runs at the same time on one server use
        // different roles.
        const QString limited = QStringLiteral("tabel_limited_%1").arg(QCoreApplication::applicationPid());
        // connection limit 0 makes every login of this role fail at once, producing the server's
        // per-user limit message.
        tdb->run(QStringLiteral("create role %1 login connection limit 0").arg(limited));
        const auto reasonOf = [&](const std::function<void(ConnectionSettings&)>& change) {
            ConnectionSettings settings = tdb->settings();
            change(settings);
            Database db;
            try {
                db.open(settings);
            } catch (const DbError& error) {
                // Lines::One keeps the prefix and the reason on one line, joined by the blank at
                // the end of none.
                return noConnectionMessage(error, Lines::One);
            }
            return QStringLiteral("connected");
        };
        const QString none = QStringLiteral("Подключение к БД отсутсвует!!! ");
        // Nothing listens on port 1, so the sentence is the refused one with the real host.
        QCOMPARE(reasonOf([](ConnectionSettings& s) { s.port = 1; }),
                 none + "Сервер " + tdb->settings().host + ":1 не принимает подключения: база данных на нем не запущена "
                                                          "или порт закрыт.");
        QCOMPARE(reasonOf([](ConnectionSettings& s) { s.database = "no_such_plant"; }),
                 none + "На сервере нет базы данных «no_such_plant».");
        // The password is cleared because the new role has none.
        QCOMPARE(reasonOf([&](ConnectionSettings& s) {
                     s.user = limited;
                     s.password.clear();
                 }),
                 none + "Сервер не принимает новые подключения: достигнут предел подключений пользователя «" + limited
                     + "».");
        tdb->run(QStringLiteral("drop role %1").arg(limited));
    }

    // The WAL position a standby is asked to have replayed: one its replay can reach.
    void standbyIsAskedForAReachablePosition_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("asked");
        // D848 lies 0x1848 into its 8 kB page, past any header, so the position is asked
        // unchanged.
        QTest::newRow("inside a page") << "16/B374D848" << "16/B374D848";
        // With PostgreSQL's default 8 kB pages a page header is 0x18 bytes; 0x3002018, just past
        // one, is asked as the page start 0x3002000.
        QTest::newRow("after a page's header") << "0/3002018" << "0/3002000";
        // A segment's first page has the long header of 0x28 bytes; 1/5000028 lies just past it in
        // the 16 MB segment starting at 0x5000000, so 1/5000000 is asked.
        QTest::newRow("after a segment's first header") << "1/5000028" << "1/5000000";
        // 1/28 is at the start of a segment too, counted on the low 32 bits alone, and becomes
        // 1/0.
        QTest::newRow("a segment's first header across the 32 bits") << "1/28" << "1/0";
        // Text that is no position is passed on unchanged.
        QTest::newRow("not a position") << "x" << "x";
    }
    void standbyIsAskedForAReachablePosition()
    {
        QFETCH(QString, insert);
        QTEST(reachableWalPosition(insert), "asked");
    }

    // The second connection of a window's reads: one the server ended is opened again, and
    // where none can be had the program's own answers; the user is told nothing either way.
    void backgroundReadsOutliveTheirConnection()
    {
        // pidOf sends one request and waits up to ten seconds: -2 means no answer came, -1 that
        // the answer held an error, anything else the answering backend's pid.
        const auto pidOf = [](BackgroundQuery& query) {
            int pid = 0;
            bool failed = false;
            query.request("select pg_backend_pid()", {}, [&](const BackgroundQuery::Answer& answer) {
                try {
                    pid = answer.rows().value(0).value(0).toInt();
                } catch (const DbError&) {
                    failed = true;
                }
            });
            if (!QTest::qWaitFor([&] { return !query.isPending(); }, 10000))
                return -2;
            return failed ? -1 : pid;
        };
        const int mainPid = dm->db.scalar("select pg_backend_pid()").toInt();
        BackgroundQuery reads(dm->db);
        const int first = pidOf(reads);
        // The reads use a connection of their own, not that of dm->db.
        QVERIFY(first > 0 && first != mainPid);
        tdb->run(QStringLiteral("select pg_terminate_backend(%1)").arg(first));
        // Waits until the server has removed the ended backend, so the next request cannot still
        // reach it.
        QTRY_VERIFY(dm->db.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(first)).toInt() == 0);
        const int again = pidOf(reads);
        // The next request gets a new connection, neither the ended one nor the main one.
        QVERIFY2(again > 0 && again != first && again != mainPid, qPrintable(QString::number(again)));

        // A login allowed one connection: the program's takes it, the reads go there.
        const QString single = QStringLiteral("tabel_single_%1").arg(QCoreApplication::applicationPid());
        // The role is allowed one connection, so a second one for the reads cannot be opened.
        tdb->run(QStringLiteral("create role %1 login connection limit 1").arg(single));
        {
            Database db;
            ConnectionSettings settings = tdb->settings();
            settings.user = single;
            settings.password.clear();
            db.open(settings);
            BackgroundQuery onMain(db);
            // The reads then answer from the main connection, as the equal pid shows.
            QCOMPARE(pidOf(onMain), db.scalar("select pg_backend_pid()").toInt());
        }
        tdb->run(QStringLiteral("drop role %1").arg(single));
        // Neither the lost connection nor the refused one led to a message.
        QCOMPARE(messages->texts(), QStringList{});
    }

    // The user reads a Russian sentence by the error's SQLSTATE, never the statement.
    void databaseErrorsInRussian_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        // 255 characters are one over the 254 the column takes.
        QTest::newRow("too long") << "insert into accounts_dep.person(fio) values(repeat('я', 255))"
                                  << "Текст слишком длинный: поле вмещает не больше 254 знаков.";
        // The delete fails because the worker is still used by the entry made in the test
        // function.
        QTest::newRow("in use") << "delete from accounts_dep.person" << "Работник используется и не может быть удалён.";
        QTest::newRow("bad number") << "select '1.5.79'::numeric" << "Значение «1.5.79» не является числом.";
        QTest::newRow("out of range") << "select 2147483647 + 1" << "Число вне допустимых пределов.";
        // An SQLSTATE without a sentence of its own shows the server's first line only, without
        // the LINE and caret lines.
        QTest::newRow("anything else: first line only")
            << "select no_such_column from accounts_dep.person where id=1"
            << "Ошибка базы данных: column \"no_such_column\" does not exist";
    }
    void databaseErrorsInRussian()
    {
        QFETCH(QString, statement);
        const int worker = tdb->addWorker("Аверин");
        // Each row gets a worker with an entry, which only the in use row needs.
        tdb->addEntry({worker, tdb->addOperation(tdb->addKind("Сборка"), tdb->addProduct("КМ-1"))});
        // Each statement gets a parameter it does not name, so the message must still come from
        // the statement's own error.
        QVERIFY(!runAction(dm->db, [&] { dm->db.exec(statement, {{"unused", 1}}); }));
        QTEST(messages->last(), "message");
        QVERIFY(!messages->last().contains("LINE"));
    }

    // Qt's own buttons speak Russian too.
    void questionButtonsInRussian()
    {
        // useRussian sets the translations and locale; msg::install(nullptr) drops the recorder,
        // so a real QMessageBox opens.
        useRussian();
        msg::install(nullptr);
        QStringList texts;
        // Once the box is the active modal widget, the callback collects the button texts without
        // accelerator ampersands and clicks No.
        whenShown([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons())
                texts << b->text().remove(u'&');
            box->button(QMessageBox::No)->click();
        });
        QVERIFY(!msg::askYesNo("Удалить?", "Удаление"));
        // The recorder is put back so later checks and cleanup see recorded messages again.
        msg::install(messages);
        texts.sort();
        QCOMPARE(texts, (QStringList{"Да", "Нет"}));
        // The locale is Russian too: standalone month 3 is март and 12.5 prints with a comma.
        QCOMPARE(QLocale().standaloneMonthName(3), QStringLiteral("март"));
        QCOMPARE(QLocale().toString(12.5), QStringLiteral("12,5"));
    }

    // Unknown exceptions do not reach the event loop either; a database error keeps its
    // statement for the log.
    void unknownFailureIsShown()
    {
        // A thrown int is caught by runAction, which returns false and shows a general sentence.
        QVERIFY(!runAction(dm->db, [] { throw 42; }));
        QCOMPARE(messages->texts(), QStringList{"Команда не выполнена из-за непредвиденной ошибки."});
        try {
            dm->db.scalar("select no_such_column from accounts_dep.person where id=:id", {{"id", 1}});
            QFAIL("no error");
        } catch (const DbError& e) {
            // The statement is kept as written, :id not replaced by its value.
            QCOMPARE(e.statement(), QStringLiteral("select no_such_column from accounts_dep.person where id=:id"));
            // 42703 is PostgreSQL's undefined_column.
            QCOMPARE(e.sqlState(), QStringLiteral("42703"));
            QVERIFY(!e.connectionLost());
        }
    }

    // An error of the client side has no SQLSTATE, but the connection is fine: it is not
    // taken for a lost one. Once the server is gone, the same error is.
    void clientErrorIsNoLostConnection()
    {
        // A bind failure reported by Qt has no SQLSTATE and no server text.
        const QSqlError clientError(QStringLiteral("Unable to bind value"), QString(), QSqlError::StatementError);
        QVERIFY(!dm->db.isLostConnection(clientError));
        // 57P01 is admin_shutdown, which a terminated backend reports.
        QVERIFY(dm->db.isLostConnection(
            QSqlError(QString(), QStringLiteral("terminating connection"), QSqlError::StatementError, "57P01")));
        tdb->run("select pg_terminate_backend(pid) from pg_stat_activity where datname=current_database() "
                 "and pid<>pg_backend_pid()");
        // After the backend is ended the same client error counts as lost, so the decision also
        // looks at the connection.
        QVERIFY(dm->db.isLostConnection(clientError));
    }

    // A statement that fails inside a transaction leaves no prepared statement on the server.
    void failedStatementReleasesPreparedStatements()
    {
        const QString prepared = "select count(*) from pg_prepared_statements";
        // The session's prepared statements are counted before, to compare with the count after.
        const int before = dm->db.scalar(prepared).toInt();
        for (int i = 0; i < 3; ++i)
            runAction(dm->db, [&] {
                Transaction tx(dm->db);
                dm->db.execute("insert into accounts_dep.person(fio) values(:fio)", {{"fio", "Петров"}});
                // id=1/0 fails with division by zero after the insert in the same transaction.
                dm->db.execute("update accounts_dep.person set fio=:fio where id=1/0", {{"fio", "Иванов"}});
            });
        // Each of the three failures is shown once.
        QCOMPARE(messages->shown.size(), 3);
        QCOMPARE(dm->db.scalar(prepared).toInt(), before);
    }

    void failedCommandRollsBackAndIsShown()
    {
        const bool ok = runAction(dm->db, [&] {
            Transaction tx(dm->db);
            dm->db.execute("insert into accounts_dep.person(fio) values('Петров П.П.')");
            dm->db.execute("select no_such_column from accounts_dep.person");
            // commit is never reached; the Transaction ends without it and the insert is rolled
            // back.
            tx.commit();
        });
        QVERIFY(!ok);
        QCOMPARE(messages->shown.size(), 1);
        QVERIFY(messages->last().contains("no_such_column"));
        QCOMPARE(tdb->count("select count(*) from accounts_dep.person where fio='Петров П.П.'"), 0);
        // The program goes on.
        QCOMPARE(dm->db.scalar("select 1").toInt(), 1);
    }

    void buildStamp()
    {
        // 2024-02-27 gives 2024 × 10000 + 2 × 100 + 27 = 20240227, and 15:11:03 gives 15 × 3600 +
        // 11 × 60 + 3 = 54663.
        const BuildStamp s = buildStampOf(QDateTime(QDate(2024, 2, 27), QTime(15, 11, 3)));
        QCOMPARE(s.date, 20240227);
        QCOMPARE(s.time, 54663);
    }

    void versionCheck_data()
    {
        QTest::addColumn<int>("storedDate");
        QTest::addColumn<int>("storedTime");
        QTest::addColumn<bool>("current");
        QTest::addColumn<int>("afterDate");
        QTest::addColumn<int>("afterTime");
        // The program's stamp is 20240227.54663; an earlier stored date is replaced by it.
        QTest::newRow("older stored: recorded") << 20240101 << 5 << true << 20240227 << 54663;
        // Same day with the stored time 100 earlier: replaced as well.
        QTest::newRow("same day, earlier time") << 20240227 << 100 << true << 20240227 << 54663;
        // An equal stamp passes and is not written again.
        QTest::newRow("same stamp: nothing written") << 20240227 << 54663 << true << 20240227 << 54663;
        // A later stored date or time means a newer build has connected: checkVersion returns
        // false and the stored stamp stays.
        QTest::newRow("newer day stored") << 20240301 << 0 << false << 20240301 << 0;
        QTest::newRow("same day, later time") << 20240227 << 54664 << false << 20240227 << 54664;
    }
    void versionCheck()
    {
        QFETCH(int, storedDate);
        QFETCH(int, storedTime);
        // Each row stores its own stamp with delim ',', which must come back as decimalSeparator.
        tdb->run("update accounts_dep.ver set d=:d, t=:t, delim=','", {{"d", storedDate}, {"t", storedTime}});
        QTEST(checkVersion(*dm, {20240227, 54663}), "current");
        QTEST(tdb->value("select d from accounts_dep.ver").toInt(), "afterDate");
        QTEST(tdb->value("select t from accounts_dep.ver").toInt(), "afterTime");
        QCOMPARE(dm->decimalSeparator, QStringLiteral(","));
    }

    void loginChoosesRoleAndShowsRegister_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("accepted");
        // Each accepted word opens the register once and starts a session with the role it gives.
        QTest::newRow("full") << "7391" << true;
        QTest::newRow("full, long code") << "63527140" << true;
        QTest::newRow("blanks around") << "  plavik " << true;
        QTest::newRow("foremen") << "brodlin" << true;
        QTest::newRow("warehouse") << "tumov" << true;
        // Case matters: PLAVIK is refused while plavik padded with blanks is accepted.
        QTest::newRow("capitals refused") << "PLAVIK" << false;
        QTest::newRow("wrong") << "1234" << false;
    }
    void loginChoosesRoleAndShowsRegister()
    {
        QFETCH(QString, word);
        QFETCH(bool, accepted);
        QDialog registerWindow;
        int shown = 0;
        std::optional<Role> started;
        LoginWindow::Hooks hooks;
        hooks.registerWindow = &registerWindow;
        hooks.startSession = [&](Role r) { started = r; };
        LoginWindow login(*dm, {20240227, 54663}, hooks);
        // The ok parameter of all four shift lists is blanked first, so the test sees the login
        // set it.
        for (int shift = 1; shift <= 4; ++shift)
            dm->shiftList(shift).setParam("ok", "");
        // The register closes as soon as it is shown.
        auto closer = new QTimer(&login);
        // The register is shown modally and the click would not return while it stays open; the
        // timer rejects it every 10 ms once it is visible and counts the showing.
        connect(closer, &QTimer::timeout, &registerWindow, [&] {
            if (registerWindow.isVisible()) {
                ++shown;
                registerWindow.reject();
            }
        });
        closer->start(10);
        login.wordEdit->setText(word);
        login.logInButton->click();
        QCOMPARE(shown, accepted ? 1 : 0);
        QCOMPARE(started.has_value(), accepted);
        if (accepted) {
            QCOMPARE(login.result(), int(QDialog::Accepted));
            for (int shift = 1; shift <= 4; ++shift)
                QCOMPARE(dm->shiftList(shift).param("ok").toString(), QStringLiteral("ta"));
            QVERIFY(messages->shown.isEmpty());
        } else {
            // A refused word shows one message and starts nothing.
            QCOMPARE(messages->texts(), QStringList{"Введены неверные данные."});
            QCOMPARE(messages->shown.last().caption, QStringLiteral("Ошибка"));
        }
    }

    void loginCaptionShowsBuildAfterCheck()
    {
        // The stored stamp is older, so showing the window runs the check, which records the
        // program's stamp.
        tdb->run("update accounts_dep.ver set d=20200101, t=0");
        LoginWindow login(*dm, {20240227, 54663}, {});
        login.show();
        // The caption carries the stamp as date.time.
        QCOMPARE(login.windowTitle(), QStringLiteral("Авторизация (build: 20240227.54663)"));
        QCOMPARE(tdb->value("select d from accounts_dep.ver").toInt(), 20240227);
    }

    // A newer build in the database ends the program within 5 seconds, even while the
    // message is still open and nobody answers it.
    void newerBuildEndsProgramEvenUnanswered()
    {
        // 20990101 is later than the program's stamp, so the check fails.
        tdb->run("update accounts_dep.ver set d=20990101, t=0");
        // Unanswered keeps its box open by running a nested event loop for up to 8 seconds, longer
        // than the 5 seconds in which the program must end.
        struct Unanswered : MessageRecorder {
            QEventLoop* loop = nullptr;
            void show(const QString& text, const QString& caption, msg::Icon icon) override
            {
                MessageRecorder::show(text, caption, icon);
                QEventLoop l;
                loop = &l;
                QTimer::singleShot(8000, &l, &QEventLoop::quit);
                l.exec();
                loop = nullptr;
            }
        } unanswered;
        bool ended = false;
        bool endedWhileOpen = false;
        LoginWindow::Hooks hooks;
        hooks.endProgram = [&] {
            ended = true;
            // loop is set only while show's nested loop runs, so this tells whether the end came
            // during it; quitting the loop lets show return.
            endedWhileOpen = unanswered.loop != nullptr;
            if (unanswered.loop)
                unanswered.loop->quit();
        };
        LoginWindow login(*dm, {20240227, 54663}, hooks);
        login.runVersionCheck();
        QVERIFY(ended);
        QVERIFY2(endedWhileOpen, "the 5-second end did not fire while the message was open");
        QCOMPARE(unanswered.texts(),
                 QStringList{"Версия программы не соответсвует БД! Запустите программу через 5 мин."});
        // The newer stored stamp is left as it was.
        QCOMPARE(tdb->value("select d from accounts_dep.ver").toInt(), 20990101);
    }

    // At start-up the check comes before the window: a newer build ends the program while the
    // login window has not been shown (so never from inside its show()); otherwise it shows.
    void startUpChecksBeforeShowing_data()
    {
        QTest::addColumn<int>("storedDate");
        QTest::addColumn<bool>("shown");
        QTest::newRow("newer build stored") << 20990101 << false;
        QTest::newRow("older build stored") << 20200101 << true;
    }
    void startUpChecksBeforeShowing()
    {
        QFETCH(int, storedDate);
        QFETCH(bool, shown);
        // Stores either a newer or an older build date.
        tdb->run("update accounts_dep.ver set d=:d, t=0", {{"d", storedDate}});
        std::optional<bool> visibleAtEnd;
        LoginWindow::Hooks hooks;
        LoginWindow* window = nullptr;
        // Records whether the window was visible when endProgram ran; it stays empty if the end
        // was never called.
        hooks.endProgram = [&] { visibleAtEnd = window->isVisible(); };
        LoginWindow login(*dm, {20240227, 54663}, hooks);
        window = &login;
        // showAfterBuildCheck returns whether it showed the window; with a newer build it ends the
        // program with the window never shown.
        QCOMPARE(login.showAfterBuildCheck(), shown);
        QCOMPARE(login.isVisible(), shown);
        QCOMPARE(visibleAtEnd.has_value(), !shown);
        QCOMPARE(visibleAtEnd.value_or(false), false);
        // Only the newer build leads to a message, and to exactly one.
        QCOMPARE(messages->shown.size(), shown ? 0 : 1);
        if (shown)
            QCOMPARE(login.windowTitle(), QStringLiteral("Авторизация (build: 20240227.54663)"));
    }

    // While the check's error is open, the 30-second timer's next check adds no second box.
    void failingVersionCheckDoesNotStack()
    {
        // With the table empty checkVersion throws, and the check shows that error.
        tdb->run("delete from accounts_dep.ver");
        LoginWindow login(*dm, {20240227, 54663}, {});
        struct Reentering : MessageRecorder {
            std::function<void()> again;
            void show(const QString& text, const QString& caption, msg::Icon icon) override
            {
                MessageRecorder::show(text, caption, icon);
                if (again)
                    again();
            }
        } reentering;
        // Reentering runs the check again from inside show, as the timer would while the box is
        // open.
        reentering.again = [&] { login.runVersionCheck(); };
        login.runVersionCheck();
        QCOMPARE(reentering.shown.size(), 1);
        // A failed read of the version is not taken for a newer build: the end timer stays off.
        QVERIFY(!login.endTimer.isActive());
    }

    // The program makes the windows other than the register and the login window once the
    // login window has been painted; a login that comes first makes them before the register
    // opens. Either way the register's menu reaches them.
    void otherWindowsFollowTheLoginWindow_data()
    {
        QTest::addColumn<bool>("paintFirst");
        QTest::newRow("after the paint") << true;
        QTest::newRow("login first") << false;
    }
    void otherWindowsFollowTheLoginWindow()
    {
        QFETCH(bool, paintFirst);
        // Started with AfterLoginShown, the other windows are not made yet, so the workers list
        // TForm5 does not exist right after start.
        Windows windows;
        QVERIFY(windows.start({tdb->settings().database, tdb->settings().host}, {20240227, 0},
                              Windows::Others::AfterLoginShown));
        RegisterWindow& reg = windows.registerWindow();
        // The workers list is looked up by object name among the register's children.
        auto workersList = [&] { return reg.findChild<QDialog*>("TForm5"); };
        QVERIFY(!workersList());
        LoginWindow& login = windows.loginWindow();
        if (paintFirst) {
            login.show();
            // Once the login window is shown, the other windows appear within five seconds.
            QVERIFY(QTest::qWaitFor([&] { return workersList() != nullptr; }, 5000));
        }
        bool listed = false;
        // When the register opens, this notes whether the workers list already exists and closes
        // the register.
        whenShown<RegisterWindow>([&](RegisterWindow* shown) {
            listed = workersList() != nullptr;
            shown->reject();
        });
        // 7391 is one of the words loginChoosesRoleAndShowsRegister accepts.
        login.wordEdit->setText("7391");
        login.logIn();
        QVERIFY(listed);
    }

    void unreachableServerEndsStartUp()
    {
        // PGPORT replaces the port, so port 1 makes the connection fail; the old value is put back
        // right after start.
        const QByteArray port = qgetenv("PGPORT");
        qputenv("PGPORT", "1");
        Windows windows;
        const bool started = windows.start({"corvel", "127.0.0.1"}, {20240227, 0});
        qputenv("PGPORT", port);
        // start returns false when the connection cannot be opened.
        QVERIFY(!started);
        // At start-up the reason is on its own line after the prefix, unlike the one-line form in
        // realConnectionFailuresInRussian, and the caption is Ошибка!.
        QCOMPARE(messages->texts(),
                 QStringList{"Подключение к БД отсутсвует!!!\nСервер 127.0.0.1:1 не принимает подключения: база данных на "
                             "нем не запущена или порт закрыт."});
        QCOMPARE(messages->shown.last().caption, QStringLiteral("Ошибка!"));
    }
};

// QTEST_MAIN creates the application object the windows need and runs every private slot as a test
// function.
QTEST_MAIN(AppTest)
#include "test_core.moc"
