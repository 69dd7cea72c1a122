/*
 * Shows the entries of a chosen source date and shift in a grid and copies the checked ones into a
 * target date and shift. openFor stores the target, picks the same shift on the last earlier date
 * with entries as the source, and reads it. readSource fills sourceRows_ and the grid row for row,
 * so grid row r always describes sourceRows_[r]. save turns the checked rows into entries through
 * checkedEntries and hands them to RepeatShiftStore::write. It then maps the indexes the store
 * skipped back to grid rows for the report, and the dialog is accepted only after a write that
 * succeeded.
 */
#include "repeat_shift_dialog.h"

#include "actions.h"
#include "data_module.h"
#include "date_range.h"
#include "decimal4.h"
#include "entry_input.h"
#include "messages.h"
#include "operation_text.h"
#include "operations_list.h"
#include "widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// "3 позиции", "1 позиция", "5 позиций".
QString positions(int n)
{
    // The Russian plural form is chosen by the last two digits: 11 to 14 always take "позиций",
    // and otherwise the last digit decides. For example, 21 gives "21 позиция", 3 gives "3
    // позиции" and 112 gives "112 позиций".
    const int tens = n % 100, ones = n % 10;
    const QString noun = (tens >= 11 && tens <= 14) ? QStringLiteral("позиций")
        : ones == 1                                 ? QStringLiteral("позиция")
        : (ones >= 2 && ones <= 4)                  ? QStringLiteral("позиции")
                                                    : QStringLiteral("позиций");
    return QStringLiteral("%1 %2").arg(n).arg(noun);
}

// A cell the user may select but not edit, used for the source entry's descriptive columns.
QTableWidgetItem* shownItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// An editable, right-aligned number cell. checkedEntries reads its text back, so what the user
// types here becomes the written quantity, rejects or hours.
QTableWidgetItem* numberItem(int value)
{
    auto* item = new QTableWidgetItem(QString::number(value));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

RepeatShiftDialog::RepeatShiftDialog(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm), store_(dm.db)
{
    setObjectName(QStringLiteral("RepeatShiftDialog"));
    setWindowTitle(QStringLiteral("Повторить смену"));
    sourceDateEdit = new QDateEdit(this);
    sourceDateEdit->setObjectName(QStringLiteral("sourceDate"));
    sourceDateEdit->setCalendarPopup(true);
    sourceDateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dates::limit(sourceDateEdit);
    sourceShiftBox = new QComboBox(this);
    sourceShiftBox->setObjectName(QStringLiteral("sourceShift"));
    sourceShiftBox->addItems({QStringLiteral("Смена №1"), QStringLiteral("Смена №2"), QStringLiteral("Смена №3"),
                              QStringLiteral("Переработка")});
    grid = new QTableWidget(0, ColumnCount, this);
    grid->setObjectName(QStringLiteral("sourceEntries"));
    grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Фамилия И.О."), QStringLiteral("Марка изделия"),
                                     QStringLiteral("Операция"), QStringLiteral("Вид"), QStringLiteral("Цвет"),
                                     QStringLiteral("Кол-во"), QStringLiteral("Брак"), QStringLiteral("Часы")});
    grid->setAccessibleName(QStringLiteral("Позиции смены-образца"));
    grid->verticalHeader()->hide();
    // Rows only a little taller than a line of text, so more of a shift fits in view.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setStretchLastSection(true);
    checkAllButton = makeButton(QStringLiteral("checkAllButton"), QStringLiteral("Отметить &все"), this);
    uncheckAllButton = makeButton(QStringLiteral("uncheckAllButton"), QStringLiteral("Сн&ять все"), this);
    saveButton = makeButton(QStringLiteral("repeatSave"), QStringLiteral("&Записать"), this);
    cancelButton = makeButton(QStringLiteral("repeatCancel"), QStringLiteral("Отмена"), this);
    // No button becomes the default, so pressing Enter while editing a number in the grid does not
    // write the shift.
    for (QPushButton* b : {checkAllButton, uncheckAllButton, saveButton, cancelButton})
        b->setAutoDefault(false);

    auto* source = new QHBoxLayout;
    auto* dateLabel = new QLabel(QStringLiteral("&Откуда: дата"), this);
    dateLabel->setBuddy(sourceDateEdit);
    auto* shiftLabel = new QLabel(QStringLiteral("с&мена"), this);
    shiftLabel->setBuddy(sourceShiftBox);
    source->addWidget(dateLabel);
    source->addWidget(sourceDateEdit);
    source->addWidget(shiftLabel);
    source->addWidget(sourceShiftBox);
    source->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkAllButton);
    buttons->addWidget(uncheckAllButton);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(900, 500);

    // Changing either source control reads the source again, which re-checks every row and drops
    // any edited numbers.
    connect(sourceDateEdit, &QDateEdit::dateChanged, this, [this] { readSource(); });
    connect(sourceShiftBox, &QComboBox::currentIndexChanged, this, [this] { readSource(); });
    connect(checkAllButton, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(uncheckAllButton, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool RepeatShiftDialog::openFor(const QDate& date, bool dayOff, int shiftNo)
{
    targetDate_ = date;
    targetDayOff_ = dayOff;
    targetShift_ = shiftNo;
    // The combo's items are in shift order, so item shiftNo - 1 names shift shiftNo, and 4 is
    // overtime.
    setWindowTitle(QStringLiteral("Повторить смену в %1, %2")
                       .arg(date.toString(QStringLiteral("dd.MM.yyyy")), sourceShiftBox->itemText(shiftNo - 1)));
    QDate source;
    // When the lookup fails or finds no earlier date, source stays invalid and the day before the
    // target is offered instead.
    runAction(dm_.db, [&] { source = store_.lastDateWithEntries(date, shiftNo); });
    {
        // The signals are blocked so that setting the date and the shift does not read the source
        // twice; the single readSource below reads it with both values set.
        const QSignalBlocker dateQuiet(sourceDateEdit), shiftQuiet(sourceShiftBox);
        sourceDateEdit->setDate(source.isValid() ? source : date.addDays(-1));
        sourceShiftBox->setCurrentIndex(shiftNo - 1);
    }
    readSource();
    // The dialog is modal, and only save calls accept, so true means the store wrote.
    return exec() == QDialog::Accepted;
}

void RepeatShiftDialog::readSource()
{
    // These are cleared first so that a failed read leaves an empty grid rather than rows from the
    // previous source.
    sourceRows_.clear();
    grid->setRowCount(0);
    runAction(dm_.db, [this] {
        QSqlQuery q = dm_.db.exec(RepeatShiftStore::sourceStatement(),
                                  {{QStringLiteral("data"), sourceDateEdit->date()},
                                   {QStringLiteral("smena"), sourceShiftBox->currentIndex() + 1}});
        while (q.next())
            sourceRows_.push_back(Row::fromQuery(q));
    });
    // Grid row r is filled from sourceRows_[r]; checkedEntries and skippedText rely on this
    // pairing.
    grid->setRowCount(int(sourceRows_.size()));
    for (int r = 0; r < sourceRows_.size(); ++r) {
        const Row& row = sourceRows_[r];
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Every row starts checked, so pressing Записать at once copies the whole source shift.
        check->setCheckState(Qt::Checked);
        grid->setItem(r, Check, check);
        grid->setItem(r, Worker, shownItem(row[QStringLiteral("fio")].asString().trimmed()));
        grid->setItem(r, Mark, shownItem(row[QStringLiteral("marka")].asString().trimmed()));
        grid->setItem(r, Kind, shownItem(row[QStringLiteral("vid")].asString().trimmed()));
        grid->setItem(r, ProductKind, shownItem(productKindText(row[QStringLiteral("naimen")].asInteger())));
        grid->setItem(r, Colour, shownItem(QString::number(row[QStringLiteral("color")].asInteger())));
        grid->setItem(r, Quantity, numberItem(row[QStringLiteral("kol_vo")].asInteger()));
        grid->setItem(r, Rejects, numberItem(row[QStringLiteral("brak")].asInteger()));
        grid->setItem(r, Hours, numberItem(row[QStringLiteral("time")].asInteger()));
    }
    grid->resizeColumnsToContents();
}

void RepeatShiftDialog::checkAll(bool checked)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->item(r, Check)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Returns either every checked row as an entry or nothing. The first bad number or price stops the
// loop and moves the cursor to that cell, so nothing is written until the user corrects it and
// saves again.
std::optional<QVector<EntryValues>> RepeatShiftDialog::checkedEntries(QVector<int>* rows)
{
    QVector<EntryValues> entries;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->item(r, Check)->checkState() != Qt::Checked)
            continue;
        const Row& row = sourceRows_[r];
        EntryValues e;
        e.workerId = row[QStringLiteral("w_id")].asInteger();
        e.operationId = row[QStringLiteral("o_id")].asInteger();
        e.productId = row[QStringLiteral("i_id")].asInteger();
        e.colour = row[QStringLiteral("color")].asInteger();
        // Worker, operation, product and colour come from the source row; date and shift are the
        // target's.
        e.date = targetDate_;
        e.shiftNo = targetShift_;
        struct Number {
            Column column;
            EntryField field;
            const char* title;
            int* target;
        };
        for (const Number& n : {Number{Quantity, EntryField::Quantity, "Кол-во", &e.quantity},
                                Number{Rejects, EntryField::Rejects, "Брак", &e.rejects},
                                Number{Hours, EntryField::Hours, "Часы", &e.hours}}) {
            // The entry fields' one reading; a negative number is refused by the store's checks.
            if (const auto fault = readEntryNumber(grid->item(r, n.column)->text(), n.field,
                                                   QString::fromUtf8(n.title), *n.target)) {
                msg::error(fault->message, QStringLiteral("Ошибка"));
                // The cursor goes to the cell whose text did not read, so the user can correct it
                // in place.
                grid->setCurrentCell(r, n.column);
                return std::nullopt;
            }
        }
        // Priced anew for the target, as the operation picker prices an entry.
        const auto base = Decimal4::fromText(row[QStringLiteral("base")].asString());
        // The price depends on the target's day-off mark and shift, not on the source entry's
        // price.
        const auto price = base ? entryPrice(*base, targetDayOff_, targetShift_) : std::nullopt;
        if (!price || price->isNegative()) {
            msg::error(kOperationPriceOutOfRange, QStringLiteral("Ошибка"));
            grid->setCurrentCell(r, Check);
            return std::nullopt;
        }
        e.price = *price;
        entries.push_back(e);
        // rows[k] is the grid row of entries[k]; save uses this to turn the store's skipped
        // indexes into grid rows.
        rows->push_back(r);
    }
    return entries;
}

QString RepeatShiftDialog::skippedText(const QVector<int>& rows) const
{
    // A heading with the count, for example "Пропущено 2 позиции: уже заведены", followed by one
    // line per skipped row.
    QStringList lines{QStringLiteral("Пропущено %1: уже заведены").arg(positions(int(rows.size())))};
    for (int r : rows) {
        const Row& row = sourceRows_[r];
        QString line = QStringLiteral("%1: %2, %3")
                           .arg(row[QStringLiteral("fio")].asString().trimmed(),
                                row[QStringLiteral("marka")].asString().trimmed(),
                                row[QStringLiteral("vid")].asString().trimmed());
        // Colour 0 is left off the line; any other colour is appended.
        if (const int colour = row[QStringLiteral("color")].asInteger(); colour != 0)
            line += QStringLiteral(", цвет %1").arg(colour);
        lines << line;
    }
    return lines.join(u'\n');
}

bool RepeatShiftDialog::save()
{
    QVector<int> rows;
    const std::optional<QVector<EntryValues>> entries = checkedEntries(&rows);
    if (!entries)
        return false;
    QVector<int> skipped;
    // When runCommand reports failure, the dialog stays open with the user's checks and numbers
    // unchanged.
    if (!runCommand(dm_.db, [&] { return store_.write(*entries, &skipped); }))
        return false;
    if (!skipped.isEmpty()) {
        QVector<int> skippedRows;
        // skipped holds indexes into entries, and rows maps each one to its grid row. For example,
        // entries from grid rows 0, 2 and 5 with skipped {1} name grid row 2.
        for (int n : skipped)
            skippedRows << rows[n];
        // Skipped entries are only reported; the others are already written, and the dialog then
        // closes.
        msg::info(skippedText(skippedRows), QStringLiteral("Повторить смену"));
    }
    accept();
    return true;
}
