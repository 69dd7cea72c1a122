#include "quick_entry_row.h"

#include "actions.h"
#include "data_module.h"
#include "entry_input.h"
#include "messages.h"
#include "number_text.h"
#include "operations_list.h"
#include "widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <limits>

namespace {

constexpr int kMostMatches = 30;

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The reference books the row's lists show or price from.
bool listsShow(DataKind kind)
{
    switch (kind) {
    case DataKind::Worker:
    case DataKind::Product:
    case DataKind::Operation:
    case DataKind::OperationKind:
    case DataKind::Norm:
        return true;
    default:
        return false;
    }
}

// A count typed in the row, for the amount shown: empty is `blank`, anything else must read.
std::optional<qint64> typedCount(const QLineEdit* field, qint64 blank)
{
    if (field->text().trimmed().isEmpty())
        return blank;
    const NumberReading reading =
        readNumber(field->text(), NumberBounds::whole(0, std::numeric_limits<int>::max()));
    return reading ? std::optional<qint64>(reading.units) : std::nullopt;
}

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
    saveButton->setAutoDefault(false);
    saveButton->installEventFilter(this);
    workerEdit->setPlaceholderText(QStringLiteral("Рабочий: часть ФИО или номер"));
    operationEdit->setPlaceholderText(QStringLiteral("Операция: марка, вид"));
    priceLabel = new QLabel(this);
    priceLabel->setObjectName(QStringLiteral("quickPrice"));
    priceLabel->setAccessibleName(QStringLiteral("Цена и сумма"));
    priceLabel->setMinimumWidth(priceLabel->fontMetrics().horizontalAdvance(QStringLiteral("Цена 0000,0000 · Сумма 000000,0000")));
    noticeLabel = new QLabel(this);
    noticeLabel->setObjectName(QStringLiteral("quickNotice"));
    noticeLabel->setAccessibleName(QStringLiteral("Изменения справочников"));
    noticeLabel->setWordWrap(true);
    noticeLabel->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    noticeLabel->hide();
    setColourAsked(false);

    auto* fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(workerEdit, 3);
    fields->addWidget(operationEdit, 4);
    for (QLineEdit* e : {quantityEdit, rejectsEdit, hoursEdit, colourEdit}) {
        auto* label = new QLabel(e->accessibleName(), this);
        label->setBuddy(e);
        fields->addWidget(label);
        fields->addWidget(e, 1);
    }
    fields->addWidget(saveButton);
    fields->addWidget(priceLabel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(fields);
    layout->addWidget(noticeLabel);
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
    connect(matchList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (matchesOf_) {
            matchList->setCurrentItem(item);
            enterPressed(matchesOf_);
        }
    });
    connect(workerEdit, &QLineEdit::textEdited, this, [this] {
        workerId_ = 0;
        showMatches(workerEdit);
    });
    connect(operationEdit, &QLineEdit::textEdited, this, [this] {
        operation_.reset();
        setColourAsked(false);
        showPrice();
        showMatches(operationEdit);
    });
    for (QLineEdit* e : {quantityEdit, rejectsEdit})
        connect(e, &QLineEdit::textChanged, this, &QuickEntryRow::showPrice);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    // Another copy's change of the reference books the row lists or prices from, or a
    // reconnection: a choice in the row is found again at once, so that the row shows what the
    // save will take.
    refill_ = new Gathered(
        [this] {
            if (!dm_.db.inTransaction())
                ensureLists(true);
        },
        this);
    const auto refillChoices = [this] {
        if (!listsRead_ && isVisible() && (workerId_ != 0 || operation_))
            refill_->request();
    };
    connect(&dm_.changes, &ChangeListener::changed, this, [this, refillChoices](const ChangeNotice& notice) {
        if (listsShow(notice.kind))
            forgetLists();
        refillChoices();
    });
    connect(&dm_.changes, &ChangeListener::reconnected, this, [this, refillChoices] {
        forgetLists();
        refillChoices();
    });
    showPrice();
}

QLineEdit* QuickEntryRow::makeField(const QString& name, const QString& accessibleName, bool digits)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setAccessibleName(accessibleName);
    if (digits) {
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
        e->setMaximumWidth(70);
        selectOnFocus(e);
    }
    e->installEventFilter(this);
    return e;
}

bool QuickEntryRow::ensureLists(bool quietly)
{
    if (listsRead_)
        return true;
    QString changed;
    const auto read = [&] {
        readLists();
        changed = findChoicesAgain();
    };
    if (!(quietly ? runQuietly(read) : runAction(dm_.db, read)))
        return false;
    showNotice(changed);
    showPrice();
    return changed.isEmpty();
}

void QuickEntryRow::readLists()
{
    workers_.clear();
    operations_.clear();
    operationRows_.clear();
    QSqlQuery w = dm_.db.exec(QStringLiteral("select id, fio, s_staffpos_hl from accounts_dep.person order by fio, id"));
    while (w.next()) {
        const QString fio = w.value(1).toString().trimmed();
        const QString department = w.value(2).toString().trimmed();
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
        operations_.push_back({row[QStringLiteral("id")].asInteger(),
                               QStringLiteral("%1 · %2 · %3 — %4").arg(mark, kind, productKind, price),
                               searchKey(mark + u' ' + kind + u' ' + productKind)});
        operationRows_.push_back(row);
    }
    listsRead_ = true;
}

std::optional<QuickEntryRow::ChosenOperation> QuickEntryRow::chosenFrom(const Row& row)
{
    const std::optional<OperationChoice> choice = operationChoice(row, row[QStringLiteral("MARKA")].asString(), false, 1);
    if (!choice)
        return std::nullopt;
    return ChosenOperation{choice->operationId, choice->productId, choice->basePrice, choice->text};
}

QString QuickEntryRow::findChoicesAgain()
{
    QStringList changed;
    if (workerId_ != 0) {
        const auto found = std::find_if(workers_.cbegin(), workers_.cend(),
                                        [this](const MatchItem& w) { return w.id == workerId_; });
        if (found == workers_.cend()) {
            changed << QStringLiteral("Рабочий «%1» удален из справочника: выберите рабочего заново.")
                           .arg(workerEdit->text());
            workerId_ = 0;
            workerEdit->clear();
        } else {
            workerEdit->setText(found->shown.section(QStringLiteral(" — "), 0, 0));
        }
    }
    if (operation_) {
        const ChosenOperation was = *operation_;
        std::optional<ChosenOperation> now;
        bool listed = false;
        for (const Row& row : operationRows_)
            if (row[QStringLiteral("id")].asInteger() == was.operationId
                && row[QStringLiteral("i_id")].asInteger() == was.productId) {
                listed = true;
                now = chosenFrom(row);
                break;
            }
        operation_ = now;
        if (!now) {
            changed << (listed ? kOperationPriceOutOfRange
                               : QStringLiteral("Операции «%1» больше нет в справочнике: выберите операцию заново.")
                                     .arg(was.text));
            operationEdit->clear();
            setColourAsked(false);
        } else {
            operationEdit->setText(now->text);
            if (!(now->basePrice == was.basePrice))
                changed << QStringLiteral("Норматив операции «%1» изменился: цена по нормативу %2 (была %3).")
                               .arg(now->text, now->basePrice.toDisplayString(), was.basePrice.toDisplayString());
        }
    }
    return changed.join(u' ');
}

void QuickEntryRow::showMatches(QLineEdit* field)
{
    if (!ensureLists() && !listsRead_)
        return;
    const QString typed = field->text().trimmed();
    shownMatches_.clear();
    const NumberReading number = readNumber(typed, NumberBounds::whole(1, std::numeric_limits<int>::max()));
    if (field == workerEdit && number) {
        // A worker's number takes that worker.
        for (int i = 0; i < workers_.size(); ++i)
            if (workers_[i].id == number.units)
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
    if (matchList->parentWidget() != host)
        matchList->setParent(host);
    const int rows = std::min(int(shownMatches_.size()), 10);
    const int height = rows * matchList->sizeHintForRow(0) + 2 * matchList->frameWidth() + 2;
    const int width = std::max(field->width() * 2, 480);
    QPoint at = field->mapTo(host, QPoint(0, field->height()));
    if (at.y() + height > host->height())
        at.setY(field->mapTo(host, QPoint(0, 0)).y() - height);  // no room below: above the field
    at.setX(std::min(at.x(), std::max(0, host->width() - width)));
    matchList->setGeometry(at.x(), at.y(), width, height);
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
    const int row = matchList->currentRow() < 0 ? (step > 0 ? 0 : count - 1)
                                                : std::clamp(matchList->currentRow() + step, 0, count - 1);
    matchList->setCurrentRow(row);
}

bool QuickEntryRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == matchesOf_)
        hideMatches();
    // Back in the row after "Обновить" or another copy's change: what changed is said at once.
    // A failure is logged, not shown (a box would take the focus and bring it back here); the
    // next keystroke or Enter meets it.
    if (event->type() == QEvent::FocusIn && !listsRead_ && (workerId_ != 0 || operation_))
        ensureLists(true);
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* field = qobject_cast<QLineEdit*>(watched);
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
    const int highlighted = dropped ? shownMatches_[std::max(0, matchList->currentRow())] : -1;
    if (field == workerEdit) {
        if (highlighted >= 0)
            takeWorker(highlighted);
        if (workerId_ != 0)
            operationEdit->setFocus();
    } else if (field == operationEdit) {
        if (highlighted >= 0 && !takeOperation(highlighted))
            return;
        if (operation_)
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
    workerEdit->setText(shown.section(QStringLiteral(" — "), 0, 0));
    hideMatches();
    showNotice({});
}

bool QuickEntryRow::takeOperation(int index)
{
    const std::optional<ChosenOperation> chosen = chosenFrom(operationRows_[index]);
    hideMatches();
    if (!chosen) {
        msg::error(kOperationPriceOutOfRange, QStringLiteral("Ошибка"));
        return false;
    }
    operation_ = chosen;
    operationEdit->setText(chosen->text);
    setColourAsked(isPaintOperation(chosen->text));
    showNotice({});
    showPrice();
    return true;
}

void QuickEntryRow::setColourAsked(bool asked)
{
    colourEdit->setEnabled(asked);
    if (!asked)
        colourEdit->clear();
}

void QuickEntryRow::showNotice(const QString& text)
{
    noticeLabel->setText(text);
    noticeLabel->setVisible(!text.isEmpty());
}

std::optional<Decimal4> QuickEntryRow::unitPrice(const Target& target) const
{
    // Priced as the operation picker prices it, for the register's day-off mark and shift.
    return operation_ ? entryPrice(operation_->basePrice, target.dayOff, target.shiftNo) : std::nullopt;
}

void QuickEntryRow::showPrice()
{
    const std::optional<Decimal4> price = operation_ ? unitPrice(target_()) : std::nullopt;
    if (!price) {
        priceLabel->setText(QStringLiteral("Цена —"));
        return;
    }
    const std::optional<qint64> quantity = typedCount(quantityEdit, 0), rejects = typedCount(rejectsEdit, 0);
    const std::optional<Decimal4> amount =
        quantity && rejects ? price->times(*quantity - *rejects) : std::optional<Decimal4>();
    priceLabel->setText(QStringLiteral("Цена %1 · Сумма %2")
                            .arg(price->toDisplayString(), amount ? amount->toDisplayString() : QStringLiteral("—")));
}

bool QuickEntryRow::save()
{
    hideMatches();
    // Lists read again at this Enter: what changed is shown, and the next Enter saves it.
    if (!ensureLists())
        return false;
    const Target target = target_();
    EntryValues values;
    values.workerId = workerId_;
    values.date = target.date;
    values.shiftNo = target.shiftNo;
    if (operation_) {
        const std::optional<Decimal4> price = unitPrice(target);
        if (!price || price->isNegative()) {
            msg::error(kOperationPriceOutOfRange, QStringLiteral("Ошибка"));
            return false;
        }
        values.operationId = operation_->operationId;
        values.productId = operation_->productId;
        values.price = *price;
    }
    EntryTexts texts;
    texts.workerChosen = workerId_ != 0;
    texts.operationChosen = operation_.has_value();
    texts.quantity = quantityEdit->text();
    // An empty "Брак" is none.
    texts.rejects = rejectsEdit->text().trimmed().isEmpty() ? QStringLiteral("0") : rejectsEdit->text();
    texts.hours = hoursEdit->text();
    texts.colour = colourEdit->text();
    texts.colourAsked = colourEdit->isEnabled();
    if (const std::optional<EntryFault> fault = readEntryTexts(texts, values)) {
        msg::error(fault->message, QStringLiteral("Ошибка"));
        const EntryEdits edits{workerEdit, operationEdit, quantityEdit, rejectsEdit, hoursEdit, colourEdit};
        if (QLineEdit* at = edits.at(fault->field))
            at->setFocus();
        return false;
    }
    int entryId = 0;
    const Outcome outcome =
        runCommand(dm_.db, [&] { return store_.add(values, Pricing::ofNorm(target.dayOff), &entryId); });
    if (!outcome) {
        // Refused: a norm or an operation may have changed since the lists were read. They are
        // read again, so that the row shows what the next Enter would save.
        if (!outcome.refusal().isEmpty()) {
            forgetLists();
            ensureLists();
        }
        return false;
    }
    for (QLineEdit* e : {quantityEdit, rejectsEdit, hoursEdit})
        e->clear();
    showNotice({});
    emit saved(entryId, values);
    operationEdit->setFocus();
    operationEdit->selectAll();
    return true;
}

void QuickEntryRow::clearRow()
{
    hideMatches();
    for (QLineEdit* e : {workerEdit, operationEdit, quantityEdit, rejectsEdit, hoursEdit, colourEdit})
        e->clear();
    workerId_ = 0;
    operation_.reset();
    setColourAsked(false);
    showNotice({});
    showPrice();
    workerEdit->setFocus();
}
