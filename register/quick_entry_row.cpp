/*
 * A one-line quick entry of register entries. The worker and operation fields drop down a floating
 * list of matches from lists read once from the database; the digit fields take quantity, rejects,
 * hours and colour. The widget filters key and focus events of its fields and its button, so that
 * Enter, arrows and Escape steer the drop-down and the focus without reaching the register.
 * workerId_ and operationIndex_ hold the chosen worker and operation, and each text edit clears
 * them; matchesOf_ names the field whose matches are shown, and shownMatches_ maps list rows to
 * indices in workers_ or operations_. save reads the date, shift and day-off mark from the target
 * callback, checks and adds the entry through EntryStore, and emits saved.
 */
#include "quick_entry_row.h"

#include "actions.h"
#include "data_module.h"
#include "entry_input.h"
#include "messages.h"
#include "widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// At most this many text matches are passed to the drop-down.
constexpr int kMostMatches = 30;

// Both the main Return key and the keypad Enter count as Enter.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

QuickEntryRow::QuickEntryRow(DataModule& dm, std::function<Target()> target, QWidget* parent)
    : QWidget(parent), dm_(dm), target_(std::move(target)), store_(dm.db)
{
    setObjectName(QStringLiteral("QuickEntryRow"));
    workerEdit = makeField(QStringLiteral("quickWorker"), QStringLiteral("Рабочий"), false);
    operationEdit = makeField(QStringLiteral("quickOperation"), QStringLiteral("Операция"), false);
    quantityEdit = makeField(QStringLiteral("quickQuantity"), QStringLiteral("Кол-во"), true);
    rejectsEdit = makeField(QStringLiteral("quickRejects"), QStringLiteral("Брак"), true);
    hoursEdit = makeField(QStringLiteral("quickHours"), QStringLiteral("Часы"), true);
    colourEdit = makeField(QStringLiteral("quickColour"), QStringLiteral("Цвет"), true);
    saveButton = makeButton(QStringLiteral("quickSave"), QStringLiteral("Записать"), this);
    // Enter on the button is handled by the event filter installed next, which saves.
    saveButton->setAutoDefault(false);
    saveButton->installEventFilter(this);
    workerEdit->setPlaceholderText(QStringLiteral("Рабочий: часть ФИО или номер"));
    operationEdit->setPlaceholderText(QStringLiteral("Операция: марка, вид"));
    // Colour stays disabled and empty until a painting operation is taken.
    setColourAsked(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(workerEdit, 3);
    layout->addWidget(operationEdit, 4);
    // Each label takes its field's accessible name and is its buddy, so the label's shortcut
    // focuses the field.
    for (QLineEdit* e : {quantityEdit, rejectsEdit, hoursEdit, colourEdit}) {
        auto* label = new QLabel(e->accessibleName(), this);
        label->setBuddy(e);
        layout->addWidget(label);
        layout->addWidget(e, 1);
    }
    layout->addWidget(saveButton);
    setTabOrder(workerEdit, operationEdit);
    setTabOrder(operationEdit, quantityEdit);
    setTabOrder(quantityEdit, rejectsEdit);
    setTabOrder(rejectsEdit, hoursEdit);
    setTabOrder(hoursEdit, colourEdit);
    setTabOrder(colourEdit, saveButton);

    // The drop-down floats over the register; the keyboard stays in the field.
    matchList = new QListWidget(this);
    matchList->setObjectName(QStringLiteral("quickMatches"));
    matchList->setFocusPolicy(Qt::NoFocus);
    matchList->hide();
    // A click acts as Enter in the field whose matches are shown, taking the clicked match.
    connect(matchList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (matchesOf_) {
            matchList->setCurrentItem(item);
            enterPressed(matchesOf_);
        }
    });
    connect(workerEdit, &QLineEdit::textEdited, this, [this] {
        // Editing the text drops the chosen worker, so a save finds no worker until a match is
        // taken again.
        workerId_ = 0;
        showMatches(workerEdit);
    });
    connect(operationEdit, &QLineEdit::textEdited, this, [this] {
        // Editing the operation drops the choice and clears and disables the colour, since the
        // paint rule depends on the operation taken.
        operationIndex_ = -1;
        setColourAsked(false);
        showMatches(operationEdit);
    });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
}

QLineEdit* QuickEntryRow::makeField(const QString& name, const QString& accessibleName, bool digits)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setAccessibleName(accessibleName);
    if (digits) {
        // Digit fields accept only unsigned digit strings, with no sign and no decimal point.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
        e->setMaximumWidth(70);
        selectOnFocus(e);
    }
    e->installEventFilter(this);
    return e;
}

void QuickEntryRow::readLists()
{
    // Only the first call reads; later calls reuse the lists, so workers or operations added since
    // then are not offered.
    if (listsRead_)
        return;
    workers_.clear();
    operations_.clear();
    operationRows_.clear();
    QSqlQuery w = dm_.db.exec(QStringLiteral("select id, fio, s_staffpos_hl from accounts_dep.person order by fio, id"));
    while (w.next()) {
        const QString fio = w.value(1).toString().trimmed();
        const QString department = w.value(2).toString().trimmed();
        // The shown text adds the department, but the search key is built from the full name only.
        workers_.push_back({w.value(0).toInt(), department.isEmpty() ? fio : fio + QStringLiteral(" — ") + department,
                            searchKey(fio)});
    }
    QSqlQuery o = dm_.db.exec(DataModule::operationsStatement());
    while (o.next()) {
        const Row row = Row::fromQuery(o);
        const QString mark = row[QStringLiteral("MARKA")].asString().trimmed();
        const QString kind = row[QStringLiteral("VID")].asString().trimmed();
        const QString productKind = row[QStringLiteral("nmn")].asString().trimmed();
        const QString price = displayText(row[QStringLiteral("cena")].value());
        // operations_ and operationRows_ grow together, so one index names both the shown match
        // and the row that takeOperation and save price from.
        operations_.push_back({row[QStringLiteral("id")].asInteger(),
                               QStringLiteral("%1 · %2 · %3 — %4").arg(mark, kind, productKind, price),
                               searchKey(mark + u' ' + kind + u' ' + productKind)});
        operationRows_.push_back(row);
    }
    // Set only after both loops; because the lists are cleared at the start, a call that stops
    // before this point is repeated in full next time.
    listsRead_ = true;
}

void QuickEntryRow::showMatches(QLineEdit* field)
{
    // When reading the lists fails, no drop-down is shown.
    if (!runAction(dm_.db, [this] { readLists(); }))
        return;
    const QString typed = field->text().trimmed();
    shownMatches_.clear();
    // Only a positive number in plain form picks by id: "42" shows worker 42, while "042" fails
    // the comparison and is matched as text.
    if (field == workerEdit && !typed.isEmpty() && typed.toInt() > 0 && typed == QString::number(typed.toInt())) {
        // A worker's number takes that worker.
        for (int i = 0; i < workers_.size(); ++i)
            if (workers_[i].id == typed.toInt())
                shownMatches_ << i;
    } else {
        shownMatches_ = matchingItems(field == workerEdit ? workers_ : operations_, typed, kMostMatches);
    }
    matchList->clear();
    const QVector<MatchItem>& items = field == workerEdit ? workers_ : operations_;
    for (int i : shownMatches_)
        matchList->addItem(items[i].shown);
    if (shownMatches_.isEmpty()) {
        hideMatches();
        return;
    }
    matchesOf_ = field;
    QWidget* host = window();
    // Moving the list to the top-level window lets it float over the register instead of being
    // clipped to this row.
    if (matchList->parentWidget() != host)
        matchList->setParent(host);
    const int rows = std::min(int(shownMatches_.size()), 10);
    // Up to ten rows are shown: three matches with rows 20 high and a frame of 1 give 3*20+2+2 =
    // 64.
    const int height = rows * matchList->sizeHintForRow(0) + 2 * matchList->frameWidth() + 2;
    const int width = std::max(field->width() * 2, 480);
    QPoint at = field->mapTo(host, QPoint(0, field->height()));
    if (at.y() + height > host->height())
        at.setY(field->mapTo(host, QPoint(0, 0)).y() - height);  // no room below: above the field
    // The left edge is pulled back so that the list ends inside the window; a window narrower than
    // the list puts it at 0.
    at.setX(std::min(at.x(), std::max(0, host->width() - width)));
    matchList->setGeometry(at.x(), at.y(), width, height);
    // No row is highlighted at first; Enter then takes the first match (enterPressed).
    matchList->setCurrentRow(-1);
    matchList->show();
    matchList->raise();
}

void QuickEntryRow::hideMatches()
{
    matchList->hide();
    matchesOf_ = nullptr;
}

void QuickEntryRow::moveHighlight(int step)
{
    const int count = matchList->count();
    if (count == 0)
        return;
    // With nothing highlighted, Down goes to the first row and Up to the last; after that the
    // highlight stops at either end without wrapping.
    const int row = matchList->currentRow() < 0 ? (step > 0 ? 0 : count - 1)
                                                : std::clamp(matchList->currentRow() + step, 0, count - 1);
    matchList->setCurrentRow(row);
}

bool QuickEntryRow::eventFilter(QObject* watched, QEvent* event)
{
    // Focus leaving the field whose matches are shown closes them.
    if (event->type() == QEvent::FocusOut && watched == matchesOf_)
        hideMatches();
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Arrows steer the list only in the field it belongs to; elsewhere they go to the field.
    const bool dropped = field && matchesOf_ == field && matchList->isVisible();
    if (dropped && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        moveHighlight(key == Qt::Key_Down ? 1 : -1);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // The drop-down first, then the row; never the register.
        if (dropped)
            hideMatches();
        else
            clearRow();
        return true;
    }
    // Enter is always consumed here, so it never reaches the register or a default button.
    if (isEnter(key)) {
        if (field)
            enterPressed(field);
        else if (watched == saveButton)
            save();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QuickEntryRow::enterPressed(QLineEdit* field)
{
    const bool dropped = matchesOf_ == field && matchList->isVisible() && !shownMatches_.isEmpty();
    // A shown list without a highlighted row yields its first match.
    const int highlighted = dropped ? shownMatches_[std::max(0, matchList->currentRow())] : -1;
    if (field == workerEdit) {
        if (highlighted >= 0)
            takeWorker(highlighted);
        // Focus moves on only once a worker is chosen; typed text that matched nothing stays in
        // the field.
        if (workerId_ != 0)
            operationEdit->setFocus();
    } else if (field == operationEdit) {
        // A match whose price is out of range keeps the focus on the operation field.
        if (highlighted >= 0 && !takeOperation(highlighted))
            return;
        if (operationIndex_ >= 0)
            quantityEdit->setFocus();
    } else if (field == quantityEdit) {
        rejectsEdit->setFocus();
    } else if (field == rejectsEdit) {
        hoursEdit->setFocus();
    } else if (field == hoursEdit && colourEdit->isEnabled()) {
        colourEdit->setFocus();
    } else {
        save();
    }
}

void QuickEntryRow::takeWorker(int index)
{
    workerId_ = workers_[index].id;
    const QString shown = workers_[index].shown;
    // The field shows only the name, without the department added after " — ".
    workerEdit->setText(shown.section(QStringLiteral(" — "), 0, 0));
    hideMatches();
}

bool QuickEntryRow::takeOperation(int index)
{
    const Row& row = operationRows_[index];
    // Priced with no day-off mark and shift 1 only to check the price and get the display text;
    // save prices it again for the register's mark and shift.
    const std::optional<OperationChoice> choice =
        operationChoice(row, row[QStringLiteral("MARKA")].asString(), false, 1);
    hideMatches();
    if (!choice) {
        msg::error(kOperationPriceOutOfRange, QStringLiteral("Ошибка"));
        return false;
    }
    operationIndex_ = index;
    operationEdit->setText(choice->text);
    // The paint rule reads the same text the field now shows.
    setColourAsked(isPaintOperation(choice->text));
    return true;
}

void QuickEntryRow::setColourAsked(bool asked)
{
    colourEdit->setEnabled(asked);
    // Clearing the colour when it is not asked keeps a stale colour out of the next save.
    if (!asked)
        colourEdit->clear();
}

bool QuickEntryRow::save()
{
    hideMatches();
    // Read at each save, so the entry goes to the date and shift the register shows at that
    // moment.
    const Target target = target_();
    EntryValues values;
    values.workerId = workerId_;
    values.date = target.date;
    values.shiftNo = target.shiftNo;
    std::optional<OperationChoice> choice;
    // Without a chosen operation, its ids and price stay 0 and the choice is passed as missing to
    // readEntryTexts.
    if (operationIndex_ >= 0) {
        const Row& row = operationRows_[operationIndex_];
        // Priced as the operation picker prices it, for the register's day-off mark and shift.
        choice = operationChoice(row, row[QStringLiteral("MARKA")].asString(), target.dayOff, target.shiftNo);
        if (!choice) {
            msg::error(kOperationPriceOutOfRange, QStringLiteral("Ошибка"));
            return false;
        }
        values.operationId = choice->operationId;
        values.productId = choice->productId;
        values.price = choice->price;
    }
    EntryTexts texts;
    texts.workerChosen = workerId_ != 0;
    texts.operationChosen = choice.has_value();
    texts.quantity = quantityEdit->text();
    // An empty "Брак" is none.
    texts.rejects = rejectsEdit->text().trimmed().isEmpty() ? QStringLiteral("0") : rejectsEdit->text();
    texts.hours = hoursEdit->text();
    texts.colour = colourEdit->text();
    texts.colourAsked = colourEdit->isEnabled();
    if (const std::optional<EntryFault> fault = readEntryTexts(texts, values)) {
        msg::error(fault->message, QStringLiteral("Ошибка"));
        const EntryEdits edits{workerEdit, operationEdit, quantityEdit, rejectsEdit, hoursEdit, colourEdit};
        // The focus moves only when EntryEdits names a field for the fault.
        if (QLineEdit* at = edits.at(fault->field))
            at->setFocus();
        return false;
    }
    int entryId = 0;
    if (!runCommand(dm_.db, [&] { return store_.add(values, &entryId); }))
        return false;
    // Worker, operation and colour are kept, so the next entry for the same worker and operation
    // needs only new numbers.
    for (QLineEdit* e : {quantityEdit, rejectsEdit, hoursEdit})
        e->clear();
    emit saved(entryId, values);
    // The operation text is selected, so typing replaces it for the next entry.
    operationEdit->setFocus();
    operationEdit->selectAll();
    return true;
}

// Escape outside the drop-down resets every field and choice and returns to the worker field.
void QuickEntryRow::clearRow()
{
    hideMatches();
    for (QLineEdit* e : {workerEdit, operationEdit, quantityEdit, rejectsEdit, hoursEdit, colourEdit})
        e->clear();
    workerId_ = 0;
    operationIndex_ = -1;
    setColourAsked(false);
    workerEdit->setFocus();
}
