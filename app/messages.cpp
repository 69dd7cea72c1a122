/*
 * Shows the program's messages, yes/no questions and text prompts through one replaceable
 * MessageService. The default service opens modal Qt dialogs over the active window. install swaps
 * the service, and the free functions always call whichever one is current.
 */
#include "messages.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace msg {
namespace {

class BoxService final : public MessageService {
public:
    static constexpr int kLinesShown = 20;

    void show(const QString& text, const QString& caption, Icon icon) override
    {
        QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
        // A long list stays on the screen: its first lines in the box, the whole text under
        // "Показать подробности".
        const QStringList lines = text.split(u'\n');
        // Only texts of more than 25 lines are cut. With 30 lines the box shows 20 lines and "…",
        // and all 30 are under the details button.
        if (lines.size() > kLinesShown + 5) {
            box.setText(lines.mid(0, kLinesShown).join(u'\n') + QStringLiteral("\n…"));
            box.setDetailedText(text);
        }
        box.exec();
    }
    bool ask(const QString& text, const QString& caption) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Yes);
        // Any result other than Yes counts as no, and that includes closing the box.
        return box.exec() == QMessageBox::Yes;
    }
    std::optional<QString> askText(const QString& text, const QString& caption) override
    {
        bool ok = false;
        const QString answer = QInputDialog::getText(QApplication::activeWindow(), caption, text, QLineEdit::Normal,
                                                     QString(), &ok);
        // Cancel gives nullopt, while an accepted empty field gives an empty string.
        return ok ? std::optional<QString>(answer) : std::nullopt;
    }

private:
    static QMessageBox::Icon toQt(Icon icon)
    {
        switch (icon) {
        case Icon::Error: return QMessageBox::Critical;
        case Icon::Warning: return QMessageBox::Warning;
        case Icon::Information: return QMessageBox::Information;
        case Icon::Question: return QMessageBox::Question;
        }
        // Reached only for a value outside the enum.
        return QMessageBox::NoIcon;
    }
};

BoxService boxes;
MessageService* current = &boxes;

} // namespace

MessageService& service() { return *current; }
// Passing null brings back the dialog service, so current never becomes null.
void install(MessageService* replacement) { current = replacement ? replacement : &boxes; }

void error(const QString& text, const QString& caption) { current->show(text, caption, Icon::Error); }
void info(const QString& text, const QString& caption) { current->show(text, caption, Icon::Information); }
bool askYesNo(const QString& text, const QString& caption) { return current->ask(text, caption); }
std::optional<QString> askText(const QString& text, const QString& caption) { return current->askText(text, caption); }

} // namespace msg
