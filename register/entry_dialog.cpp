/*
 * Runs the modal window that adds a production entry or changes one. openForAdd or openForChange
 * loads the edits and ids and runs exec. The worker and the operation come only from the pickers,
 * whose choice sets the ids, the unit and base prices and pricedDayOff_. recalculate turns
 * quantity and price into the shown amount. save gathers ids, price, date and shift, has readInput
 * check the typed texts, then hands everything to EntryStore inside runCommand and accepts the
 * dialog only when the write succeeds. pricedDayOff_ is reset at each opening and decides whether
 * the store prices the entry from the operation's norm.
 */
#include "entry_dialog.h"

#include "actions.h"
#include "data_module.h"
#include "date_range.h"
#include "entry_input.h"
#include "list_support.h"
#include "messages.h"
#include "operation_text.h"
#include "widgets.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Read-only edits take no focus, so Tab skips them and only a click, caught by eventFilter,
// reaches them. Typed edits accept digits only, the empty text included, which recalculate and
// readInput then have to handle.
QLineEdit* makeEdit(const QString& name, QWidget* parent, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (readOnly) {
        showAsReadOnly(e);
        e->setFocusPolicy(Qt::NoFocus);
    } else {
        // Digits only: no sign, separator or space.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
        selectOnFocus(e);
    }
    return e;
}

} // namespace

EntryDialog::EntryDialog(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm), store_(dm.db)
{
    setObjectName(QStringLiteral("TForm11"));
    buildControls();
}

void EntryDialog::buildControls()
{
    fieldsBox = new QGroupBox(QStringLiteral("Закрыто мастером"), this);
    fieldsBox->setObjectName(QStringLiteral("GroupBox1"));
    workerEdit = makeEdit(QStringLiteral("Edit1"), fieldsBox, true);
    chooseWorkerButton = makeButton(QStringLiteral("Button3"), QStringLiteral("..."), fieldsBox);
    chooseWorkerButton->setAccessibleName(QStringLiteral("Выбрать рабочего"));
    operationEdit = makeEdit(QStringLiteral("Edit2"), fieldsBox, true);
    chooseOperationButton = makeButton(QStringLiteral("Button4"), QStringLiteral("..."), fieldsBox);
    chooseOperationButton->setAccessibleName(QStringLiteral("Выбрать операцию"));
    quantityEdit = makeEdit(QStringLiteral("Edit3"), fieldsBox, false);
    hoursEdit = makeEdit(QStringLiteral("Edit6"), fieldsBox, false);
    hoursEdit->setText(QStringLiteral("0"));
    colourEdit = makeEdit(QStringLiteral("Edit5"), fieldsBox, false);
    dateEdit = new QDateEdit(QDate::currentDate(), fieldsBox);
    dateEdit->setObjectName(QStringLiteral("DTimeP"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dates::limit(dateEdit);
    rejectsEdit = makeEdit(QStringLiteral("Edit4"), fieldsBox, false);
    rejectsEdit->setText(QStringLiteral("0"));
    basePriceEdit = makeEdit(QStringLiteral("Edit8"), fieldsBox, true);
    priceEdit = makeEdit(QStringLiteral("Edit7"), fieldsBox, true);
    amountEdit = makeEdit(QStringLiteral("Edit9"), fieldsBox, true);

    auto* grid = new QGridLayout(fieldsBox);
    // Puts a label, its buddy field and an optional button on one grid row; without a button the
    // field spans both remaining columns. The label is returned so that the colour label can be
    // enabled together with its field.
    auto addRow = [&](int row, const QString& text, QWidget* field, QWidget* extra = nullptr) {
        auto* label = new QLabel(text, fieldsBox);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            grid->addWidget(extra, row, 2);
        return label;
    };
    addRow(0, QStringLiteral("ФИО"), workerEdit, chooseWorkerButton);
    addRow(1, QStringLiteral("Операция"), operationEdit, chooseOperationButton);
    addRow(2, QStringLiteral("&Кол-во"), quantityEdit);
    addRow(3, QStringLiteral("&Время"), hoursEdit);
    colourLabel = addRow(4, QStringLiteral("&Цвет"), colourEdit);
    colourLabel->setObjectName(QStringLiteral("Label6"));
    // The colour is asked only once a painting operation is chosen.
    setPaintEnabled(false);
    addRow(5, QStringLiteral("&Дата"), dateEdit);
    addRow(6, QStringLiteral("&Брак"), rejectsEdit);
    addRow(7, QStringLiteral("Цена база"), basePriceEdit);
    addRow(8, QStringLiteral("Цена итог"), priceEdit);
    addRow(9, QStringLiteral("Сумма"), amountEdit);
    grid->setColumnMinimumWidth(1, 320);

    saveButton = makeButton(QStringLiteral("Button1"), QStringLiteral("&Запись"), this);
    saveButton->setDefault(true);
    cancelButton = makeButton(QStringLiteral("Button2"), QStringLiteral("Отмена"), this);
    placeAboveButtons(this, fieldsBox, {saveButton, cancelButton});

    // Tab runs from the worker button through the typed fields to the two buttons, skipping the
    // read-only edits; showEvent puts the cursor at the head of this chain.
    setTabOrder(chooseWorkerButton, chooseOperationButton);
    setTabOrder(chooseOperationButton, quantityEdit);
    setTabOrder(quantityEdit, hoursEdit);
    setTabOrder(hoursEdit, colourEdit);
    setTabOrder(colourEdit, dateEdit);
    setTabOrder(dateEdit, rejectsEdit);
    setTabOrder(rejectsEdit, saveButton);
    setTabOrder(saveButton, cancelButton);

    // The filter catches clicks on the two read-only edits and focus loss on quantity and hours.
    for (QObject* o : {static_cast<QObject*>(workerEdit), static_cast<QObject*>(operationEdit),
                       static_cast<QObject*>(quantityEdit), static_cast<QObject*>(hoursEdit)})
        o->installEventFilter(this);
    connect(chooseWorkerButton, &QPushButton::clicked, this, &EntryDialog::chooseWorker);
    connect(chooseOperationButton, &QPushButton::clicked, this, &EntryDialog::chooseOperation);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void EntryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    chooseWorkerButton->setFocus();
}

bool EntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == workerEdit)
            chooseWorker();
        else if (watched == operationEdit)
            chooseOperation();
    } else if (event->type() == QEvent::FocusOut && (watched == quantityEdit || watched == hoursEdit)) {
        recalculate();
    }
    // Returning the base result lets every filtered event still reach its edit as usual.
    return QDialog::eventFilter(watched, event);
}

bool EntryDialog::openForAdd(const QDate& registerDate, int shiftNo)
{
    mode_ = DialogMode::Add;
    shiftNo_ = shiftNo;
    // Cleared so that an entry is priced from the norm only when an operation is chosen in this
    // opening.
    pricedDayOff_.reset();
    dateEdit->setDate(registerDate);
    for (QLineEdit* e : {workerEdit, operationEdit, quantityEdit, colourEdit})
        e->clear();
    rejectsEdit->setText(QStringLiteral("0"));
    hoursEdit->setText(QStringLiteral("0"));
    setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));
    // exec blocks until save accepts or Cancel rejects; only an accepted dialog counts as written.
    return exec() == QDialog::Accepted;
}

bool EntryDialog::openForChange(const Row& entry, int shiftNo)
{
    mode_ = DialogMode::Change;
    shiftNo_ = shiftNo;
    pricedDayOff_.reset();
    setWindowTitle(QStringLiteral("Изменение данных о позиции (11)"));
    // Reads a column of the shown row by its name.
    auto f = [&](const char* name) { return entry.field(QString::fromLatin1(name)); };
    // A stored price that Decimal4 cannot hold shows as zero; the same holds for the quantity
    // below.
    price_ = Decimal4::fromDouble(f("cena").asFloat()).value_or(Decimal4());
    // The base price shows empty until an operation is chosen again.
    basePrice_ = Decimal4();
    priceEdit->setText(price_.toDisplayString());
    const auto quantity = Decimal4::fromDouble(f("kol_vo").asFloat()).value_or(Decimal4());
    amountEdit->setText(amountText(quantity));
    basePriceEdit->clear();
    dateEdit->setDate(f("data").asDate());
    workerEdit->setText(f("fio").asString().trimmed());
    operationEdit->setText(operationText(f("marka").asString(), f("vid").asString(), f("naimen").asInteger()));
    quantityEdit->setText(quantity.toString());
    rejectsEdit->setText(QString::number(f("brak").asInteger()));
    workerId_ = f("w_id").asInteger();
    productId_ = f("i_id").asInteger();
    operationId_ = f("o_id").asInteger();
    hoursEdit->setText(QString::number(f("time").asInteger()));
    const bool paint = isPaint(f("vid").asString().trimmed());
    setPaintEnabled(paint);
    // The colour is shown only for a painting operation; otherwise it stays empty, which
    // readEntryTexts reads as 0.
    colourEdit->setText(paint ? QString::number(f("color").asInteger()) : QString());
    // Kept whole, so that the store's change can compare it with the stored row and report a
    // change by another user.
    shown_ = entry;
    return exec() == QDialog::Accepted;
}

void EntryDialog::chooseWorker()
{
    pickInto(pickers_.worker, workerId_, workerEdit, QStringLiteral("fio"));
}

void EntryDialog::chooseOperation()
{
    if (pickers_.operation) {
        // In add mode the picker opens on its first row (0), in change mode on the entry's
        // operation. Leaving the picker without a choice keeps the earlier operation and prices.
        if (const auto choice = pickers_.operation(mode_ == DialogMode::Add ? 0 : operationId_))
            applyOperation(*choice);
    }
    // Runs even without a choice, so the colour field and the shown prices always follow the
    // current operation text.
    applyPaintRule();
    recalculate();
}

void EntryDialog::applyOperation(const OperationChoice& choice)
{
    productId_ = choice.productId;
    operationId_ = choice.operationId;
    price_ = choice.price;
    basePrice_ = choice.basePrice;
    // Marks the price as drawn from the norm, so that save asks the store to check it against the
    // norm again.
    pricedDayOff_ = choice.dayOff;
    operationEdit->setText(choice.text);
}

bool EntryDialog::isPaint(const QString& text) { return isPaintOperation(text); }

void EntryDialog::setPaintEnabled(bool enabled)
{
    colourEdit->setEnabled(enabled);
    colourLabel->setEnabled(enabled);
}

void EntryDialog::applyPaintRule()
{
    const bool paint = isPaint(operationEdit->text());
    // A colour typed for an earlier painting operation is dropped, so readEntryTexts reads it as 0
    // and the store does not refuse a colour on a non-painting operation.
    if (!paint)
        colourEdit->clear();
    setPaintEnabled(paint);
}

void EntryDialog::recalculate()
{
    // Empty texts, which the digit validator allows, become 0 so that an amount can still be
    // computed.
    if (hoursEdit->text().isEmpty())
        hoursEdit->setText(QStringLiteral("0"));
    if (quantityEdit->text().isEmpty())
        quantityEdit->setText(QStringLiteral("0"));
    priceEdit->setText(price_.toDisplayString());
    basePriceEdit->setText(basePrice_.toDisplayString());
    const auto quantity = Decimal4::fromText(quantityEdit->text());
    // A quantity that fromText cannot read leaves the amount empty.
    amountEdit->setText(quantity ? amountText(*quantity) : QString());
}

QString EntryDialog::amountText(const Decimal4& quantity) const
{
    // times gives nothing when the product does not fit Decimal4; a quantity of 3 at a price of
    // 12.5 gives 37.5.
    const auto amount = quantity.times(price_);
    return amount ? amount->toDisplayString() : QString();
}

// The input as the store will check it, a value set by code included; on a fault the message
// is shown and the cursor goes to the field at fault.
bool EntryDialog::readInput(EntryValues& values)
{
    EntryTexts texts;
    // Worker and operation count by their edits' text only; their ids are checked later by
    // entryFault.
    texts.workerChosen = !workerEdit->text().trimmed().isEmpty();
    texts.operationChosen = !operationEdit->text().trimmed().isEmpty();
    texts.quantity = quantityEdit->text();
    texts.rejects = rejectsEdit->text();
    texts.hours = hoursEdit->text();
    texts.colour = colourEdit->text();
    // The colour is required only when the operation text names a painting operation.
    texts.colourAsked = isPaint(operationEdit->text());
    const std::optional<EntryFault> fault = readEntryTexts(texts, values);
    if (!fault)
        return true;
    msg::error(fault->message, QStringLiteral("Ошибка"));
    // The worker and the operation are chosen, not typed: no cursor for them.
    const EntryEdits edits{nullptr, nullptr, quantityEdit, rejectsEdit, hoursEdit, colourEdit};
    // Worker and operation faults, and date, shift and price faults, have no edit here, so only
    // the message is shown.
    if (QLineEdit* edit = edits.at(fault->field))
        edit->setFocus();
    return false;
}

void EntryDialog::repriceFromStoredNorm()
{
    runAction(dm_.db, [this] {
        // Inside runAction the operation and its norms are locked and read; an operation that is
        // gone, has no lowest price, or for which entryPrice yields nothing leaves both prices as
        // they were.
        const QHash<int, StoredOperation> stored = lockStoredOperations(dm_.db, {operationId_});
        const auto found = stored.constFind(operationId_);
        if (found == stored.constEnd() || !found->lowestPrice)
            return;
        // Only reached from save when pricedDayOff_ holds a value, so the dereference has a value
        // to read.
        if (const auto price = entryPrice(*found->lowestPrice, *pricedDayOff_, shiftNo_)) {
            basePrice_ = *found->lowestPrice;
            price_ = *price;
        }
    });
    // Called after runAction so that the edits show the price the store would now expect.
    recalculate();
}

bool EntryDialog::save()
{
    EntryValues values;
    values.workerId = workerId_;
    values.operationId = operationId_;
    values.productId = productId_;
    values.price = price_;
    values.date = dateEdit->date();
    // A shift number outside 1..4 falls back to 1 rather than failing.
    values.shiftNo = (shiftNo_ >= 1 && shiftNo_ <= 4) ? shiftNo_ : 1;
    if (!readInput(values))
        return false;
    // An operation chosen in this opening is priced from its norm as stored when the save runs.
    const Pricing pricing = pricedDayOff_ ? Pricing::ofNorm(*pricedDayOff_) : Pricing{};
    // Add writes a new row; change passes shown_ so that the store refuses when the stored row no
    // longer matches what the list showed.
    const Outcome outcome = runCommand(dm_.db, [&] {
        return mode_ == DialogMode::Add ? store_.add(values, pricing) : store_.change(shown_, values, pricing);
    });
    // Saving again would not help when another user changed the entry: back to the list.
    if (outcome.isStale())
        reject();
    // A refused save of a norm-priced entry is repriced, so the dialog shows what the next save
    // writes: if the norm rose, the refusal names the new price and the edits show it.
    if (!outcome.refusal().isEmpty() && pricedDayOff_)
        repriceFromStoredNorm();
    if (!outcome)
        return false;
    // The by-shift timesheet reads its month anew.
    dm_.shiftTimesheet1.close();
    dm_.shiftTimesheet2.close();
    dm_.shiftTimesheet3.close();
    // Cleared before accept so that nothing typed here lingers in the edits after the window
    // closes.
    for (QLineEdit* e : {workerEdit, operationEdit, quantityEdit, rejectsEdit, colourEdit, hoursEdit, priceEdit,
                         basePriceEdit, amountEdit})
        e->clear();
    accept();
    return true;
}
