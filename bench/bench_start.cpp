// Start-up: the program's process from its start to the painted login window, against a bare
// Qt dialog of the same size; and the login to the painted register with its four lists
// filled, against the one statement for the four lists and a bare dialog of the register's size.
#include "bench_data.h"
#include "bench_support.h"
#include "data_module.h"
#include "login_window.h"
#include "person_login.h"
#include "register_window.h"
#include "windows.h"

#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableView>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <stdexcept>

namespace bench {

namespace {

// Starts the process, stops the clock when it reports its first paint, and waits for its end.
void startUntilShown(const QString& path, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TABEL_REPORT_SHOWN"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(path, arguments);
    if (!p.waitForStarted(10000))
        throw std::runtime_error(("cannot start " + path).toStdString());
    QByteArray out;
    while (!out.contains("shown")) {
        if (!p.waitForReadyRead(30000)) {
            p.kill();
            p.waitForFinished();
            throw std::runtime_error(
                QStringLiteral("%1 did not report its window: %2").arg(path, QString::fromLocal8Bit(p.readAllStandardError())).toStdString());
        }
        out += p.readAllStandardOutput();
    }
    stopClock();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
}

// Stops the clock when the dialog, run modally by `open`, has been painted, and closes it.
void untilPainted(QDialog* dialog, const std::function<void()>& open)
{
    bool closing = false;
    struct Watch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && onPaint)
                onPaint();
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        if (closing)
            return;
        closing = true;
        QTimer::singleShot(0, dialog, [dialog] {
            stopClock();
            dialog->reject();
        });
    };
    dialog->installEventFilter(&watch);
    open();
    dialog->removeEventFilter(&watch);
    if (!closing)
        throw std::runtime_error("the window was not painted");
}

} // namespace

void startSuite(Context& c)
{
    Measure start;
    start.group = QStringLiteral("start");
    start.name = QStringLiteral("start to login window (process)");
    start.limit = QStringLiteral("bare Qt dialog");
    start.target = 2;
    start.runs = 11;
    start.program = [&](int) { startUntilShown(c.programPath, c.arguments); };
    start.reference = [&](int) { startUntilShown(c.bareDialogPath, {}); };
    c.runner.run(start);

    // The register opens on today: today gets its day of entries if it has none.
    Measure login;
    login.group = QStringLiteral("start");
    login.name = QStringLiteral("login to a filled register");
    login.limit = QStringLiteral("one statement + bare dialog");
    login.runs = 11;
    QDialog bare;
    login.setup = [&] {
        data::addDays(c.dm().db, QDate::currentDate(), QDate::currentDate());
        bare.resize(c.windows().registerWindow().size());
        auto* layout = new QVBoxLayout(&bare);
        layout->addWidget(new QTableView(&bare));
        login.rows = 0;
        login.traced = &c.dm().db;
    };
    login.check = [&]() -> QString {
        LoginWindow& w = c.windows().loginWindow();
        w.wordEdit->setText(QStringLiteral("7391"));
        untilPainted(&c.windows().registerWindow(), [&] { w.logIn(); });
        for (int shift = 1; shift <= 4; ++shift)
            login.rows += c.dm().shiftList(shift).recordCount();
        return login.rows > 0 ? QString() : QStringLiteral("the register of today is empty");
    };
    login.program = [&](int) {
        LoginWindow& w = c.windows().loginWindow();
        untilPainted(&c.windows().registerWindow(), [&] { w.logIn(); });
    };
    login.reference = [&](int) {
        fetchAll(c.dm().db, DataModule::allShiftsStatement(),
                 {{QStringLiteral("data"), QDate::currentDate()}, {QStringLiteral("ok"), QStringLiteral("ta")}});
        untilPainted(&bare, [&] { bare.exec(); });
    };
    c.runner.run(login);
    personalLoginMeasure(c);
}

void personalLoginMeasure(Context& c)
{
    // A person's login with a password (scram-sha-256, as on a plant's network) and the role from
    // his group, against today's connection as the shared login: the same statements after the
    // authentication, which adds its exchange.
    Measure person;
    person.group = QStringLiteral("start");
    person.name = QStringLiteral("connect as a person (scram-sha-256, role from the group)");
    person.limit = QStringLiteral("connect as the shared login");
    person.target = 1.3;
    person.runs = 21;
    const QString login = QStringLiteral("bench_person");
    const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const ConnectionSettings shared = ConnectionSettings::fromArguments(c.arguments);
    Database connection(QStringLiteral("bench_login"));
    person.setup = [&] {
        Database& db = c.dm().db;
        db.exec(QStringLiteral("do $$ begin if not exists (select 1 from pg_roles where rolname = "
                               "'tabel_password_logins') then create role tabel_password_logins nologin; end if;"
                               " if exists (select 1 from pg_roles where rolname = '%1') then drop role %1; end if; end $$")
                    .arg(login));
        db.exec(QStringLiteral("set password_encryption = 'scram-sha-256'; create role %1 login password '%2' "
                               "in role tabel_full, tabel_password_logins")
                    .arg(login, password));
    };
    person.check = [&]() -> QString {
        const Outcome in = logInAsPerson(connection, shared, login, password);
        const bool full = in && connection.loginRole == Role::FullRights;
        const Outcome wrong = logInAsPerson(connection, shared, login, QStringLiteral("wrong"));
        connection.close();
        if (!full)
            return QStringLiteral("the person did not log in with full rights: ") + in.refusal();
        return wrong ? QStringLiteral("a wrong password logged in: the server does not ask it") : QString();
    };
    person.program = [&](int) {
        if (!logInAsPerson(connection, shared, login, password))
            throw std::runtime_error("the person's login failed");
        stopClock();
        connection.close();
    };
    person.reference = [&](int) {
        connection.open(shared);
        stopClock();
        connection.close();
    };
    person.teardown = [&] { c.dm().db.exec(QStringLiteral("drop role %1").arg(login)); };
    c.runner.run(person);
}

} // namespace bench
