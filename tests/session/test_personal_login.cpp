// Personal logins through the program: each role's own writes go through with only its group's
// rights, and a patched copy claiming more is refused by the server; the login window logs a
// person in with his password (a wrong one: one message) and takes the role from his group,
// refuses a login of no group, shows who the computer's credentials logged in; a plant without
// members logs in with words as before unless its settings refuse them; the commands log in with
// --user. The passwords are made up per run.
#include "every_write.h"
#include "login_window.h"
#include "message_recorder.h"
#include "person_login.h"
#include "program_fixture.h"
#include "register_window.h"
#include "russian.h"
#include "windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QUuid>
#include <QtTest>

namespace {

const QString kWrongPassword = QStringLiteral("Неверное имя пользователя или пароль.");

} // namespace

class PersonalLoginTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    QString prefix;
    QString password;
    QStringList made;

    // A login of the group (none: of no group); with a password unless `trusted`.
    QString makeLogin(const QString& name, const QString& group, bool trusted = false)
    {
        const QString login = prefix + name;
        QStringList groups;
        if (!group.isEmpty())
            groups << group;
        if (!trusted)
            groups << QStringLiteral("tabel_password_logins");
        tdb->run(QStringLiteral("create role %1 login password '%2'%3")
                     .arg(login, password,
                          groups.isEmpty() ? QString() : QStringLiteral(" in role ") + groups.join(u',')));
        made << login;
        return login;
    }
    ConnectionSettings as(const QString& login) const
    {
        ConnectionSettings s = tdb->settings();
        s.user = login;
        s.password = password;
        return s;
    }
    // The program's windows against the test database, started as at start-up.
    std::unique_ptr<Windows> startWindows()
    {
        qputenv("PGPORT", QByteArray::number(tdb->settings().port));
        auto windows = std::make_unique<Windows>();
        if (!windows->start({tdb->settings().database, tdb->settings().host}, {20240227, 54663}))
            return nullptr;
        return windows;
    }
    // Logs in through the window and returns the role the register was shown with.
    std::optional<Role> enter(Windows& windows)
    {
        std::optional<Role> role;
        whenShown<RegisterWindow>([&](RegisterWindow* r) {
            role = windows.dataModule().db.loginRole;
            r->exitButton->click();
        });
        windows.loginWindow().logInButton->click();
        return role;
    }
    // A login the window refuses: the register is never shown.
    static bool refused(Windows& windows)
    {
        windows.loginWindow().logInButton->click();
        return !windows.registerWindow().isVisible() && windows.loginWindow().result() != QDialog::Accepted;
    }

private slots:
    void initTestCase()
    {
        useRussian();
        prefix = QStringLiteral("person_%1_").arg(QCoreApplication::applicationPid());
        password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    void init() { tdb = std::make_unique<TestDatabase>(); }
    void cleanup()
    {
        for (const QString& login : std::as_const(made))
            tdb->run(QStringLiteral("drop role if exists %1").arg(login));
        made.clear();
        qunsetenv("PGUSER");
        tdb.reset();
    }

    // The program's writes of each role, as a member of its group: the role's own go through,
    // with the day cells a save recomputes; a copy claiming full rights is refused by the server
    // and writes nothing.
    void writesOfEachGroup_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("allowed");
        const char* const foremen[] = {"entry add", "repeated shift", "works add"};
        const char* const full[] = {"entry change", "entry delete", "works change", "works delete", "works prices",
                                    "piece-work rebuild", "works rebuild", "norm add", "norm delete",
                                    "operation change", "worker add", "worker change", "worker delete",
                                    "product add", "product delete", "kind add", "kind delete", "group add",
                                    "group rename", "month close", "month open"};
        for (const char* w : foremen)
            QTest::newRow(w) << w << "tabel_foremen" << true;
        QTest::newRow("entry acceptance") << "entry acceptance" << "tabel_warehouse" << true;
        for (const char* w : full)
            QTest::newRow(w) << w << "tabel_full" << true;
        for (const char* w : {"entry change", "entry delete", "piece-work rebuild", "works prices", "worker add",
                              "month close"})
            QTest::newRow(qPrintable(QStringLiteral("patched foremen: %1").arg(QLatin1String(w))))
                << w << "tabel_foremen" << false;
        QTest::newRow("patched warehouse: entry add") << "entry add" << "tabel_warehouse" << false;
        QTest::newRow("patched viewer: entry acceptance") << "entry acceptance" << "tabel_viewer" << false;
    }
    void writesOfEachGroup()
    {
        QFETCH(QString, write);
        QFETCH(QString, group);
        QFETCH(bool, allowed);
        DataModule writer;
        writer.db.open(as(makeLogin(QStringLiteral("writer"), group, true)));
        QVERIFY(roleFromGroup(writer.db));
        // A patched copy: the role it claims, whatever the group.
        if (!allowed)
            writer.db.loginRole = Role::FullRights;
        writer.decimalSeparator = QStringLiteral(".");
        EveryWrite every(*tdb, writer);
        const auto snapshot = [&] {
            return tdb->value("select string_agg(x, '|') from (select t::text as x from accounts_dep.smena t union all "
                              "select t::text from accounts_dep.fatigue t union all select t::text from "
                              "accounts_dep.h_tabel t union all select t::text from tabel.change_log t union all "
                              "select t::text from tabel.closed_month t union all select t::text from "
                              "accounts_dep.person t order by 1) all_rows")
                .toString();
        };
        const QString before = snapshot();
        if (allowed) {
            const Outcome outcome = every.write(write)();
            QVERIFY2(outcome, qPrintable(outcome.refusal()));
            QCOMPARE(tdb->value("select login from tabel.change_log order by id desc limit 1").toString(),
                     writer.db.login().user);
            if (write == QLatin1String("entry add"))
                QCOMPARE(tdb->count("select d14 from accounts_dep.h_tabel where month = 3 and smena = 1"), 8);
            return;
        }
        bool refused = false;
        try {
            refused = !every.write(write)();
        } catch (const DbError& e) {
            refused = e.sqlState() == QLatin1String("42501");
        }
        QVERIFY(refused);
        QCOMPARE(snapshot(), before);
    }

    // The window asks for the user and password; a wrong password is one message and no more; the
    // right one logs in with the group's role, after the build check, and the history names him.
    void windowLogsInAPerson()
    {
        MessageRecorder messages;
        const QString foreman = makeLogin(QStringLiteral("foreman"), QStringLiteral("tabel_foremen"));
        auto windows = startWindows();
        QVERIFY(windows);
        LoginWindow& login = windows->loginWindow();
        QCOMPARE(login.way(), LoginWay::Person);
        QVERIFY(login.userEdit->isVisibleTo(&login));
        QVERIFY(login.wordEdit->isVisibleTo(&login));
        QVERIFY2(login.serverLabel->text().contains(tdb->settings().database), qPrintable(login.serverLabel->text()));
        login.userEdit->setText(foreman);
        login.wordEdit->setText(QStringLiteral("7391"));
        QVERIFY(refused(*windows));
        QCOMPARE(messages.texts(), QStringList{kWrongPassword});
        login.wordEdit->setText(password);
        QCOMPARE(enter(*windows), std::optional<Role>(Role::Foremen));
        QCOMPARE(windows->dataModule().db.login().user, foreman);
        QCOMPARE(tdb->value("select login from tabel.change_log where table_name = 'accounts_dep.ver' "
                            "order by id desc limit 1").toString(),
                 foreman);
        QCOMPARE(messages.texts().size(), 1);
    }

    // A login of no group is told which groups give access, and nothing opens.
    void loginOfNoGroupIsRefused()
    {
        MessageRecorder messages;
        const QString stranger = makeLogin(QStringLiteral("stranger"), QString());
        makeLogin(QStringLiteral("viewer"), QStringLiteral("tabel_viewer"));
        auto windows = startWindows();
        QVERIFY(windows);
        windows->loginWindow().userEdit->setText(stranger);
        windows->loginWindow().wordEdit->setText(password);
        QVERIFY(refused(*windows));
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("Пользователь %1 не входит ни в одну из групп программы (tabel_full, "
                                            "tabel_foremen, tabel_warehouse, tabel_viewer): обратитесь к администратору.")
                                 .arg(stranger)});
        QVERIFY(!windows->dataModule().db.isOpen());
    }

    // What the computer gives (here PGUSER of a login the server trusts) logs in without a
    // password; the window shows who.
    void computerCredentialsNeedNoPassword()
    {
        const QString viewer = makeLogin(QStringLiteral("viewer"), QStringLiteral("tabel_viewer"), true);
        qputenv("PGUSER", viewer.toUtf8());
        auto windows = startWindows();
        QVERIFY(windows);
        LoginWindow& login = windows->loginWindow();
        QCOMPARE(login.way(), LoginWay::Person);
        QCOMPARE(login.userEdit->text(), viewer);
        QVERIFY(login.userEdit->isReadOnly());
        QVERIFY(!login.wordEdit->isVisibleTo(&login));
        QCOMPARE(enter(*windows), std::optional<Role>(Role::Viewer));
    }

    // Without a member of a group the login words work as before, until the database refuses them.
    void wordsUntilRefused()
    {
        MessageRecorder messages;
        {
            auto windows = startWindows();
            QVERIFY(windows);
            QCOMPARE(windows->loginWindow().way(), LoginWay::Word);
            QVERIFY(!windows->loginWindow().userEdit->isVisibleTo(&windows->loginWindow()));
            windows->loginWindow().wordEdit->setText(QStringLiteral("7391"));
            QCOMPARE(enter(*windows), std::optional<Role>(Role::FullRights));
        }
        tdb->run("update tabel.settings set value = 'off' where name = 'login_words'");
        auto windows = startWindows();
        QVERIFY(windows);
        QCOMPARE(windows->loginWindow().way(), LoginWay::Person);
        windows->loginWindow().userEdit->setText(QStringLiteral("sys"));
        windows->loginWindow().wordEdit->setText(QStringLiteral("7391"));
        QVERIFY(refused(*windows));
        QVERIFY(messages.texts().last().startsWith(QStringLiteral("Пользователь sys не входит")));
    }

    // Five wrong tries within a minute make the sixth wait until the first is a minute old.
    void wrongTriesWait()
    {
        LoginThrottle throttle;
        const QDateTime start(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(throttle.wait(start.addSecs(i * 10)), QString());
            throttle.failed(start.addSecs(i * 10));
        }
        QCOMPARE(throttle.wait(start.addSecs(45)),
                 QStringLiteral("Слишком много неверных попыток входа. Повторите через 15 с."));
        QCOMPARE(throttle.wait(start.addSecs(60)), QString());
        // Spread over more than a minute, five wrong tries never wait.
        LoginThrottle slow;
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(slow.wait(start.addSecs(i * 20)), QString());
            slow.failed(start.addSecs(i * 20));
        }
    }

    // The commands: --user logs in as the person, the role from his group; the password only from
    // the environment; a database of persons refuses the word.
    void commandsAsAPerson()
    {
        const QString viewer = makeLogin(QStringLiteral("viewer"), QStringLiteral("tabel_viewer"));
        const QString chief = makeLogin(QStringLiteral("chief"), QStringLiteral("tabel_full"));
        const auto run = [&](const QStringList& arguments, const QString& pgPassword) {
            QProcess program;
            QProcessEnvironment env = tdb->programEnvironment();
            env.insert("PGPASSWORD", pgPassword);
            env.insert("XDG_CACHE_HOME", QDir::tempPath());
            env.remove("TABEL_LOGIN");
            program.setProcessEnvironment(env);
            program.start(QStringLiteral(TABEL_EXECUTABLE),
                          arguments + QStringList{tdb->settings().database, tdb->settings().host});
            program.waitForFinished(120000);
            return std::make_tuple(program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
                                   QString::fromUtf8(program.readAllStandardError()));
        };
        const auto [checked, checkOut, checkErr] = run({"check", "--month", "2024-03", "--user", viewer}, password);
        QCOMPARE(checked, 0);
        const auto [repaired, repairOut, repairErr] =
            run({"check", "--month", "2024-03", "--repair", "--user", viewer}, password);
        QCOMPARE(repaired, 3);
        QCOMPARE(repairErr.trimmed(), QStringLiteral("Недостаточно прав для исправления табеля."));
        const auto [wrong, wrongOut, wrongErr] = run({"check", "--month", "2024-03", "--user", viewer}, "7391");
        QCOMPARE(wrong, 3);
        QCOMPARE(wrongErr.trimmed(), kWrongPassword);
        const auto [listed, users, usersErr] = run({"users", "--user", chief}, password);
        QCOMPARE(listed, 0);
        QVERIFY2(users.contains(QStringLiteral("tabel_full: %1\n").arg(chief)), qPrintable(users));
        QVERIFY(users.contains(QStringLiteral("tabel_viewer: %1\n").arg(viewer)));
        const auto [worded, wordOut, wordErr] = run({"check", "--month", "2024-03", "--login", "7391"}, "wexutap");
        QCOMPARE(worded, 3);
        QCOMPARE(wordErr.trimmed(),
                 QStringLiteral("В этой базе данных каждый входит под своим пользователем: укажите --user ПОЛЬЗОВАТЕЛЬ."));
        QCOMPARE(tdb->count("select count(*) from tabel.change_log where table_name = 'accounts_dep.ver'"), 0);
    }
};

QTEST_MAIN(PersonalLoginTest)
#include "test_personal_login.moc"
