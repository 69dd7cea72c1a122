#include "login_window.h"

#include "actions.h"
#include "change_seam.h"
#include "data_module.h"
#include "db_messages.h"
#include "messages.h"
#include "widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

LoginWindow::LoginWindow(DataModule& dm, BuildStamp stamp, Hooks hooks, QWidget* parent)
    : QDialog(parent), dm_(dm), stamp_(stamp), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("TForm23"));
    setWindowTitle(QStringLiteral("Авторизация"));
    userLabel = new QLabel(QStringLiteral("По&льзователь:"), this);
    userEdit = new QLineEdit(this);
    userEdit->setObjectName(QStringLiteral("Edit2"));
    userLabel->setBuddy(userEdit);
    wordLabel = new QLabel(QStringLiteral("&Пароль:"), this);
    wordEdit = new QLineEdit(this);
    wordEdit->setObjectName(QStringLiteral("Edit1"));
    wordEdit->setEchoMode(QLineEdit::Password);
    wordLabel->setBuddy(wordEdit);
    logInButton = makeButton(QStringLiteral("Button1"), QStringLiteral("Вход"), this);
    logInButton->setDefault(true);
    cancelButton = makeButton(QStringLiteral("Button2"), QStringLiteral("Отмена"), this);
    serverLabel = new QLabel(this);
    serverLabel->setObjectName(QStringLiteral("ServerLabel"));
    serverLabel->setEnabled(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(userEdit, 0, 1);
    grid->addWidget(wordLabel, 1, 0);
    grid->addWidget(wordEdit, 1, 1);
    grid->addWidget(logInButton, 1, 2);
    grid->addWidget(cancelButton, 1, 3);
    grid->addWidget(serverLabel, 2, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    userLabel->hide();
    userEdit->hide();
    resize(330, 44);

    endTimer.setObjectName(QStringLiteral("Timer1"));
    endTimer.setInterval(5000);
    endTimer.setSingleShot(true);
    connect(&endTimer, &QTimer::timeout, this, &LoginWindow::endProgram);
    connect(logInButton, &QPushButton::clicked, this, &LoginWindow::logIn);
    // Escape also rejects the dialog, which closes it and so ends the program.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void LoginWindow::usePersonalLogins(bool connected)
{
    way_ = LoginWay::Person;
    personConnected_ = connected;
    userLabel->show();
    userEdit->show();
    userEdit->setText(connected ? dm_.db.login().user : computerUser());
    userEdit->setReadOnly(connected);
    // The computer's own credentials made the login: there is no password to ask.
    wordLabel->setVisible(!connected);
    wordEdit->setVisible(!connected);
    if (!connected && !userEdit->text().isEmpty())
        wordEdit->setFocus();
    showServer();
}

void LoginWindow::showServer()
{
    const ConnectionSettings& target = dm_.db.settings();
    QString where = target.host.isEmpty() ? QStringLiteral("по умолчанию") : target.host;
    if (target.port != 5432)
        where += u':' + QString::number(target.port);
    serverLabel->setText(QStringLiteral("Сервер: %1, база данных: %2").arg(where, target.database));
}

void LoginWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activate();
}

bool LoginWindow::showAfterBuildCheck()
{
    runVersionCheck();
    if (ended_)
        return false;
    checkedBeforeShow_ = true;
    show();
    return true;
}

void LoginWindow::activate()
{
    if (!std::exchange(checkedBeforeShow_, false))
        runVersionCheck();
    setWindowTitle(QStringLiteral("Авторизация (build: %1.%2)").arg(stamp_.date).arg(stamp_.time));
    showServer();
    // Wide enough for the whole caption beside the title bar's buttons.
    setMinimumWidth(std::max(330, fontMetrics().horizontalAdvance(windowTitle()) + 140));
}

void LoginWindow::runVersionCheck()
{
    // A person not yet logged in has no connection: his build is checked once he is.
    if (way_ == LoginWay::Person && !personConnected_)
        return;
    // The 30-second timer must not stack a second check (and its message) on one still open.
    if (checking_)
        return;
    checking_ = true;
    bool current = true;
    runAction(dm_.db, [&] { current = checkVersion(dm_, stamp_); });
    checking_ = false;
    if (current)
        return;
    endTimer.start();
    msg::error(QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."),
               QStringLiteral("Ошибка"));
    endProgram();
}

void LoginWindow::endProgram()
{
    if (ended_)
        return;
    ended_ = true;
    endTimer.stop();
    if (hooks_.endProgram) {
        hooks_.endProgram();
        return;
    }
    // Nothing may be used any more: the message still open, the register, this window. Exit
    // leaves every event loop that runs (at start-up only the message's), and main sees
    // showAfterBuildCheck() return false.
    hide();
    setEnabled(false);
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

void LoginWindow::logIn()
{
    std::optional<Role> role;
    if (way_ == LoginWay::Person) {
        role = logInPerson();
    } else {
        role = roleForWord(wordEdit->text());
        if (!role)
            msg::error(QStringLiteral("Введены неверные данные."), QStringLiteral("Ошибка"));
    }
    if (role)
        enter(*role);
}

std::optional<Role> LoginWindow::logInPerson()
{
    if (!personConnected_) {
        if (const QString wait = throttle_.wait(); !wait.isEmpty()) {
            msg::error(wait, QStringLiteral("Ошибка"));
            return std::nullopt;
        }
        Outcome loggedIn = Outcome::done();
        try {
            loggedIn = logInAsPerson(dm_.db, dm_.db.settings(), userEdit->text(), wordEdit->text());
        } catch (const DbError& error) {
            qWarning("The connection failed: %s", qPrintable(error.message()));
            msg::error(noConnectionMessage(error, Lines::Two), QStringLiteral("Ошибка!"));
            return std::nullopt;
        }
        wordEdit->clear();
        if (!loggedIn) {
            throttle_.failed();
            msg::error(loggedIn.refusal(), QStringLiteral("Ошибка"));
            return std::nullopt;
        }
        personConnected_ = true;
        runVersionCheck();
        if (ended_)
            return std::nullopt;
        // Live updates from the other copies, now that there is a connection to hear them on.
        dm_.changes.start();
    } else if (Outcome grouped = roleFromGroup(dm_.db); !grouped) {
        msg::error(grouped.refusal(), QStringLiteral("Ошибка"));
        return std::nullopt;
    }
    return dm_.db.loginRole;
}

void LoginWindow::enter(Role role)
{
    // Every store asks the connection what the login may write.
    dm_.db.loginRole = role;
    // A login with part of the rights on the program's schema hears once which it lacks; the
    // history and month close commands then say it in their tooltips.
    if (!dm_.db.ownSchema().missingRights.isEmpty())
        msg::info(historyUnavailableReason(dm_.db), QStringLiteral("Права в базе данных"));
    if (hooks_.startSession)
        hooks_.startSession(role);
    for (int shift = 1; shift <= 4; ++shift)
        dm_.shiftList(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
    hide();
    if (hooks_.registerWindow)
        hooks_.registerWindow->exec();
    accept();
}
