#include "Unit1.h"

#include "EditMenu.h"
#include "LineList.h"
#include "PhraseGenerator.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

TForm1 *Form1 = nullptr;

using namespace tarvique;

TForm1::TForm1(const Addresses &addresses, QWidget *parent)
    : QWidget(parent),
      m_addresses(addresses)
{
    setupUi(this);
    setUpWindow();
    setUpTextBoxes();
    setUpStatusBar();
    Form1 = this;
    FormCreate();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::setUpWindow()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(607, 468);
    move(190, 127);
    setWindowIcon(QIcon(QStringLiteral(":/tarvique.png")));
}

void TForm1::setUpTextBoxes()
{
    QFont boxFont(QStringLiteral("Arial"));
    boxFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("宋体")});
    boxFont.setPixelSize(14);
    Edit1->setFont(boxFont);
    for (QPlainTextEdit *box : {Memo2, Memo1}) {
        box->setFont(boxFont);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setTabChangesFocus(true);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        installEditMenu(box);
    }
    Memo2->verticalScrollBar()->setObjectName(QStringLiteral("vsb1"));
    Memo1->verticalScrollBar()->setObjectName(QStringLiteral("vbs2"));
}

void TForm1::setUpStatusBar()
{
    sbar->setSizeGripEnabled(false);
    bsSkinLinkLabel1->setText(QStringLiteral("【点击查看帮助】") + m_addresses.help.toString()
                              + QLatin1Char(' '));
    bsSkinLinkLabel1->setUrl(m_addresses.help);
}

void TForm1::FormCreate()
{
}

qint64 TForm1::listLineCount() const
{
    const QTextDocument *list = Memo1->document();
    const bool endsWithBreak = list->lastBlock().length() == 1;
    return list->blockCount() - (endsWithBreak ? 1 : 0);
}

void TForm1::appendToList(const QString &lines)
{
    const bool startsNewLine = Memo1->document()->lastBlock().length() == 1;
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(startsNewLine ? lines : QLatin1Char('\n') + lines);
}

void TForm1::runScheme(int wordsPerPhrase)
{
    PhraseGenerator phrases(Edit1->text(), keywordsOf(Memo2->toPlainText()), wordsPerPhrase,
                            listLineCount() + 1);
    if (phrases.total() > 0)
        appendToList(phrases.buildAll());
}

void TForm1::Button1Click()
{
    runScheme(1);
}

void TForm1::Button2Click()
{
    runScheme(2);
}

void TForm1::Button4Click()
{
    runScheme(3);
}

void TForm1::Button5Click()
{
    runScheme(4);
}

void TForm1::Button3Click()
{
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
}

void TForm1::btnExportClick()
{
}
