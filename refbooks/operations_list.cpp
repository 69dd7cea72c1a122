/*
 * The operations reference book, built on RefList: the constructor passes the columns, the search
 * field and the data kinds whose change notices reread the list, then adds an Excel button and a
 * prices check box to the one-row button layout. choose runs RefList's choosing cycle
 * (prepareChoosing, exec, finish) and turns the chosen row into a priced OperationChoice through
 * choiceOf, which reads the product's mark from the store and hands the row to operationChoice.
 * Adding, changing and opening norms go through the Editors callbacks given to setEditors; an
 * unset callback does nothing, and the list is reread only when the callback returns true.
 */
#include "operations_list.h"

#include "actions.h"
#include "data_module.h"
#include "excel_book.h"
#include "operation_text.h"
#include "widgets.h"

#include <QCheckBox>
#include <QLayout>
#include <QPushButton>
#include <QTableView>

OperationsList::OperationsList(DataModule& dm, QWidget* parent)
    : RefList(dm, dm.operations,
              {.formName = QStringLiteral("TForm4"),
               .title = QStringLiteral("Операции"),
               .columns = {{QStringLiteral("MARKA"), QStringLiteral("Марка"), 200},
                           {QStringLiteral("VID"), QStringLiteral("Опреция"), 243},
                           {QStringLiteral("cena"), QStringLiteral("Цена (min)"), 74},
                           {QStringLiteral("nmn"), QStringLiteral("Вид"), 139},
                           {QStringLiteral("id"), QString(), 64, Qt::AlignLeft | Qt::AlignVCenter, false},
                           {QStringLiteral("i_id"), QString(), 64, Qt::AlignLeft | Qt::AlignVCenter, false},
                           {QStringLiteral("oper_vid"), QString(), 64, Qt::AlignLeft | Qt::AlignVCenter, false},
                           {QStringLiteral("norma"), QStringLiteral("Нормы (шт.)"), 76}},
               .searchField = QStringLiteral("marka"),
               .match = Match::Anywhere,
               .shows = {DataKind::Operation, DataKind::Norm, DataKind::Product, DataKind::OperationKind}},
              parent),
      store_(dm.db)
{
    grid->setMinimumSize(760, 400);
    exportButton = makeButton(QStringLiteral("Button5"), QStringLiteral("Excel"), this);
    pricesCheckBox = new QCheckBox(QStringLiteral("&Цены"), this);
    pricesCheckBox->setObjectName(QStringLiteral("CheckBox1"));
    QFont bold = pricesCheckBox->font();
    bold.setBold(true);
    pricesCheckBox->setFont(bold);
    layOutInOneRow({exportButton, pricesCheckBox});
    // With SetMinimumSize the layout sets the dialog's minimum size from its contents, so the 760
    // by 400 grid minimum also bounds the whole window.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);

    connect(exportButton, &QPushButton::clicked, this, &OperationsList::exportList);
}

const QString kOperationPriceOutOfRange =
    QStringLiteral("Цена операции вне допустимых пределов. Исправьте нормативы операции.");

// The base price is the row's "cena" converted to Decimal4; entryPrice then applies the day-off
// mark and shift to it, and both values go into the choice so a caller can reprice from basePrice.
std::optional<OperationChoice> operationChoice(const Row& row, const QString& mark, bool dayOff, int shiftNo)
{
    // A price that Decimal4 cannot hold leaves base empty, which makes price empty too, so the
    // whole choice is nothing.
    const std::optional<Decimal4> base = Decimal4::fromDouble(row[QStringLiteral("cena")].asFloat());
    const std::optional<Decimal4> price = base ? entryPrice(*base, dayOff, shiftNo) : std::nullopt;
    // A price of zero passes; only a negative price, or one that entryPrice could not make, is
    // refused.
    if (!price || price->isNegative())
        return std::nullopt;
    OperationChoice choice;
    choice.productId = row[QStringLiteral("i_id")].asInteger();
    choice.operationId = row[QStringLiteral("id")].asInteger();
    choice.basePrice = *base;
    choice.price = *price;
    choice.dayOff = dayOff;
    choice.text = operationText(mark, row[QStringLiteral("VID")].asString(), row[QStringLiteral("NAIMEN")].asInteger());
    return choice;
}

std::optional<OperationChoice> OperationsList::choose(int operationId, bool dayOff, int shiftNo)
{
    prepareChoosing();
    // An id of 0 skips the lookup; when locate finds no row with that id, the cursor goes to the
    // first row instead.
    if (operationId == 0 || !list_.locate(QStringLiteral("id"), operationId))
        list_.first();
    exec();
    finish();
    if (!chosen())
        return std::nullopt;
    std::optional<OperationChoice> choice;
    // A row whose price does not fit is reported as a refusal with kOperationPriceOutOfRange
    // through runCommand, and choose then returns nothing even though the user did pick a row.
    runCommand(dm_.db, [&] {
        choice = choiceOf(*chosen(), dayOff, shiftNo);
        return choice ? Outcome::done() : Outcome::refused(kOperationPriceOutOfRange);
    });
    return choice;
}

std::optional<OperationChoice> OperationsList::choiceOf(const Row& row, bool dayOff, int shiftNo)
{
    // The mark is read from the store by the row's product id on every call, so a mark changed
    // since the list was opened is the one used in the text.
    return operationChoice(row, store_.productMark(row[QStringLiteral("i_id")].asInteger()), dayOff, shiftNo);
}

void OperationsList::addItem()
{
    // FirstRow rereads without keeping the current place, since a new operation may sort anywhere.
    if (editors_.addOperation && editors_.addOperation())
        reread(After::FirstRow);
}

void OperationsList::changeItem(const Row& row)
{
    if (editors_.changeOperation && editors_.changeOperation(row))
        reread(After::FirstRow);
}

void OperationsList::deleteItem(const Row& row)
{
    // askAndDelete asks first, runs the store's delete as a command, then rereads whether or not
    // the delete succeeded.
    askAndDelete(row, QStringLiteral("Удалить операцию?"), [this](int id) { return store_.remove(id); }, After::FirstRow);
}

void OperationsList::rowDoubleClicked()
{
    // Only in browsing with the prices box checked does a double click open the norms; the early
    // return keeps it from also opening the operation editor, even when editNorms is unset or the
    // list is empty.
    if (mode() == ListMode::Browse && pricesCheckBox->isChecked()) {
        if (!list_.isEmpty() && editors_.editNorms && editors_.editNorms(list_.currentRow()))
            reread(After::SameRow);
        return;
    }
    changeOrChoose();
}

void OperationsList::exportList()
{
    // The busy cursor lasts until the function returns, which covers the whole spreadsheet export.
    BusyCursor busy;
    runAction(dm_.db, [this] {
        ExcelBook book(QStringLiteral("Операции"));
        store_.exportList(book);
    });
}
