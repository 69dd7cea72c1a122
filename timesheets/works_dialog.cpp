/*
 * A modal dialog for adding or changing one works record: worker, nomenclature, kind of work,
 * hours and a night mark. openForAdd and openForChange set the mode and fields, then run reads the
 * kinds of work anew, fills the kind box, shows the price and runs the dialog modally, closing the
 * kinds again afterwards. Changing the kind or the hours makes showPrice recompute price_ and
 * priceFault_, which checkInput later relies on. save checks the input, then adds or changes the
 * record through store_; it accepts on success and rejects when the record turns out to be stale.
 */
#include "works_dialog.h"

#include "actions.h"
#include "data_module.h"
#include "list_support.h"
#include "messages.h"
#include "number_text.h"

#include <QCheckBox>
#include <limits>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {
// The hours as their column holds them; worksFault then asks for 1 to 24.
const NumberBounds kHoursBounds = NumberBounds::whole(0, std::numeric_limits<int>::max());
} // namespace

// workKinds is only bound to the database here; run reopens it on each showing and closes it
// afterwards.
WorksDialog::WorksDialog(DataModule& dm, QWidget* parent)
    : QDialog(parent),
      workKinds(dm.db, QStringLiteral("type_work"), WorksStore::kindsStatement()),
      dm_(dm),
      store_(dm.db)
{
    setObjectName(QStringLiteral("TForm24"));
    setWindowTitle(QStringLiteral("Хоз. работы/среднесдельная (24)"));
    buildControls();
}

void WorksDialog::buildControls()
{
    fieldsBox = new QGroupBox(QStringLiteral("Закрыто мастером"), this);
    fieldsBox->setObjectName(QStringLiteral("GroupBox1"));
    // Read-only fields also lose focus, so Tab passes over them; they are filled by the pickers or
    // by showPrice, never typed into.
    auto edit = [this](const QString& name, bool readOnly) {
        auto* e = new QLineEdit(fieldsBox);
        e->setObjectName(name);
        if (readOnly) {
            showAsReadOnly(e);
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    };
    workerEdit = edit(QStringLiteral("Edit1"), true);
    chooseWorkerButton = makeButton(QStringLiteral("Button2"), QStringLiteral("..."), fieldsBox);
    chooseWorkerButton->setAccessibleName(QStringLiteral("Выбрать рабочего"));
    nomenclatureEdit = edit(QStringLiteral("Edit2"), true);
    chooseNomenclatureButton = makeButton(QStringLiteral("Button3"), QStringLiteral("..."), fieldsBox);
    chooseNomenclatureButton->setAccessibleName(QStringLiteral("Выбрать номенклатуру"));
    workKindBox = new QComboBox(fieldsBox);
    workKindBox->setObjectName(QStringLiteral("cb_type_work"));
    hoursEdit = edit(QStringLiteral("Edit6"), false);
    // Digits only: no sign, separator or space.
    hoursEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), hoursEdit));
    hoursEdit->setMaximumWidth(60);
    selectOnFocus(hoursEdit);
    priceEdit = edit(QStringLiteral("DBEdit1"), true);
    // Price and amount are disabled because only showPrice writes them.
    priceEdit->setEnabled(false);
    priceEdit->setMaximumWidth(100);
    amountEdit = edit(QStringLiteral("DBEdit2"), true);
    amountEdit->setEnabled(false);
    amountEdit->setMaximumWidth(120);
    nightBox = new QCheckBox(QStringLiteral("&Ночные"), fieldsBox);
    nightBox->setObjectName(QStringLiteral("CBox1"));

    auto* grid = new QGridLayout(fieldsBox);
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, fieldsBox);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("ФИО"), workerEdit), 0, 0);
    grid->addWidget(workerEdit, 0, 1);
    grid->addWidget(chooseWorkerButton, 0, 2);
    grid->addWidget(label(QStringLiteral("Номенклатура"), nomenclatureEdit), 1, 0);
    grid->addWidget(nomenclatureEdit, 1, 1);
    grid->addWidget(chooseNomenclatureButton, 1, 2);
    grid->addWidget(label(QStringLiteral("&Работа"), workKindBox), 2, 0);
    grid->addWidget(workKindBox, 2, 1, 1, 2);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(hoursEdit);
    numbers->addWidget(label(QStringLiteral("ч.    Цена"), priceEdit));
    numbers->addWidget(priceEdit);
    numbers->addWidget(label(QStringLiteral("р.    Сумма"), amountEdit));
    numbers->addWidget(amountEdit);
    numbers->addStretch();
    grid->addWidget(label(QStringLiteral("&Часы"), hoursEdit), 3, 0);
    grid->addLayout(numbers, 3, 1, 1, 2);
    grid->addWidget(nightBox, 4, 1);
    grid->setColumnMinimumWidth(1, 380);

    saveButton = makeButton(QStringLiteral("Button1"), QStringLiteral("&Записать"), this);
    saveButton->setDefault(true);
    exitButton = makeButton(QStringLiteral("Button6"), QStringLiteral("Вы&ход"), this);
    placeAboveButtons(this, fieldsBox, {saveButton, exitButton})->setSizeConstraint(QLayout::SetFixedSize);

    connect(chooseWorkerButton, &QPushButton::clicked, this, &WorksDialog::chooseWorker);
    connect(chooseNomenclatureButton, &QPushButton::clicked, this, &WorksDialog::chooseNomenclature);
    // Both a new kind and every edit of the hours recompute the price and the sum.
    connect(workKindBox, &QComboBox::currentIndexChanged, this, &WorksDialog::showPrice);
    connect(hoursEdit, &QLineEdit::textChanged, this, &WorksDialog::showPrice);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Every field is reset so nothing from the previous record carries over; ids of zero mean nothing
// has been chosen yet, and checkInput refuses them.
bool WorksDialog::openForAdd(const QDate& date, bool dayOff)
{
    mode_ = DialogMode::Add;
    date_ = date;
    dayOff_ = dayOff;
    shown_ = Row();
    workerId_ = 0;
    nomenclatureId_ = 0;
    workerEdit->clear();
    nomenclatureEdit->clear();
    hoursEdit->setText(QStringLiteral("0"));
    nightBox->setChecked(false);
    // The night mark can be set only on add; on change it stays fixed at the record's value.
    nightBox->setEnabled(true);
    workKindBox->clear();
    workKindBox->addItem(QString(), 7777);  // chosen once the kinds are read
    workKindBox->setCurrentIndex(0);
    return run();
}

bool WorksDialog::openForChange(const Row& record, bool dayOff)
{
    mode_ = DialogMode::Change;
    date_ = record[QStringLiteral("d_date")].asDate();
    dayOff_ = dayOff;
    // The whole row is kept because store_.change receives it together with the new values.
    shown_ = record;
    workerId_ = record[QStringLiteral("id_p")].asInteger();
    nomenclatureId_ = record[QStringLiteral("id_nom")].asInteger();
    workerEdit->setText(record[QStringLiteral("fio")].asString().trimmed());
    nomenclatureEdit->setText(record[QStringLiteral("s_caption")].asString().trimmed());
    hoursEdit->setText(QString::number(record[QStringLiteral("cnt")].asInteger()));
    nightBox->setChecked(record[QStringLiteral("i_night")].asInteger() != 0);
    nightBox->setEnabled(false);
    workKindBox->clear();
    // A single item carrying the record's kind id, so that filling the box in run keeps that kind
    // chosen.
    workKindBox->addItem(QString(), record[QStringLiteral("id_o")].asInteger());
    workKindBox->setCurrentIndex(0);
    return run();
}

// Shows the dialog with the kinds read anew; the kind chosen before stays chosen.
bool WorksDialog::run()
{
    // If the reopen fails, workKinds stays inactive and showPrice then leaves the price and the
    // sum empty.
    runAction(dm_.db, [this] { workKinds.reopen(); });
    fillLookup(workKindBox, workKinds, QStringLiteral("vid"), QStringLiteral("id"));
    showPrice();
    hoursEdit->setFocus();
    const bool saved = exec() == QDialog::Accepted;
    // Closed after each showing, so the next run reads current kinds and prices.
    workKinds.close();
    return saved;
}

void WorksDialog::chooseWorker()
{
    pickInto(pickers_.worker, workerId_, workerEdit, QStringLiteral("fio"));
}

void WorksDialog::chooseNomenclature()
{
    pickInto(pickers_.nomenclature, nomenclatureId_, nomenclatureEdit, QStringLiteral("s_caption"));
}

// The price is cleared first, so a kind that is not found leaves no stale price; the price text
// comes from the kinds row, and normPriceFault says why a text could not be read. The sum appears
// only when both the price and the hours are valid: a price of 12.5 and 8 hours give a sum of 100.
void WorksDialog::showPrice()
{
    price_.reset();
    priceFault_.clear();
    if (workKinds.isActive() && workKinds.locate(QStringLiteral("id"), lookupKey(workKindBox))) {
        const QString text = workKinds[QStringLiteral("price")].asString();
        price_ = Decimal4::fromText(text);
        priceFault_ = WorksStore::normPriceFault(text);
    }
    priceEdit->setText(price_ ? price_->toDisplayString() : QString());
    const NumberReading hours = readNumber(hoursEdit->text(), kHoursBounds);
    const std::optional<Decimal4> sum = price_ && hours ? price_->times(hours.units) : std::nullopt;
    amountEdit->setText(sum ? sum->toDisplayString() : QString());
}

// Checks run in order and stop at the first failure, after showing its message; values may be
// partly filled when false is returned.
bool WorksDialog::checkInput(WorksValues& values)
{
    auto refuse = [](const QString& text) {
        msg::error(text, QStringLiteral("Ошибка"));
        return false;
    };
    values.kind = lookupKey(workKindBox);
    if (nomenclatureId_ == 0 || workerId_ == 0 || values.kind == 0)
        return refuse(QStringLiteral("Все поля должны быть заполнены!"));
    // priceFault_ explains a price text that could not be read; with no kind found, the generic
    // message is shown.
    if (!price_)
        return refuse(priceFault_.isEmpty() ? QStringLiteral("Все поля должны быть заполнены!") : priceFault_);
    // priceOf applies the day-off and night marks to the norm price; an empty result means the
    // price is out of bounds.
    const std::optional<Decimal4> price = WorksStore::priceOf(*price_, dayOff_, nightBox->isChecked());
    if (!price)
        return refuse(QStringLiteral("Цена вне допустимых пределов."));
    const NumberReading hours = readNumber(hoursEdit->text(), kHoursBounds);
    // Empty text is let through here and becomes 0 hours, which worksFault then refuses; only
    // non-empty text that is not a number is stopped here.
    if (hours.fault == NumberFault::NotANumber && !hoursEdit->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Число в поле \"Часы\" должно быть целым."));
    values.nomenclatureId = nomenclatureId_;
    values.workerId = workerId_;
    // Past the column's reach reads as too many hours, a minus sign as too few, nothing as none;
    // worksFault says which.
    switch (hours.fault) {
    // For example, "8" gives 8; 25 and -1 lie just outside 1 to 24, so worksFault reports too many
    // or too few.
    case NumberFault::None: values.hours = int(hours.units); break;
    case NumberFault::AboveMost: values.hours = 25; break;
    case NumberFault::BelowLeast: values.hours = -1; break;
    case NumberFault::NotANumber: values.hours = 0; break;
    }
    values.price = *price;
    values.dayOff = dayOff_;
    values.night = nightBox->isChecked();
    values.date = date_;
    // The store's own checks, asked before the store is.
    if (const std::optional<QString> fault = worksFault(values, mode_ == DialogMode::Add))
        return refuse(*fault);
    return true;
}

// Returns true only when the store call succeeded and the dialog was accepted.
bool WorksDialog::save()
{
    WorksValues values;
    if (!checkInput(values))
        return false;
    const Outcome outcome = runCommand(dm_.db, [&] {
        return mode_ == DialogMode::Add ? store_.add(values) : store_.change(shown_, values);
    });
    // Saving again would not help when another user changed the record: back to the list.
    if (outcome.isStale())
        reject();
    if (!outcome)
        return false;
    accept();
    return true;
}
