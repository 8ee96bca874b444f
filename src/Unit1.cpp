#include "Unit1.h"

#include "AdPane.h"
#include "ChkVerUnit.h"
#include "EditMenu.h"
#include "Export.h"
#include "ExportPrompts.h"
#include "LineList.h"
#include "PhraseGenerator.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

TForm1 *Form1 = nullptr;

using namespace tarvique;

TForm1::TForm1(const Addresses &addresses, QWidget *parent)
    : QWidget(parent),
      sd(new QFileDialog(this)),
      m_addresses(addresses)
{
    setUpExportDialog(sd);
    setupUi(this);
    setUpWindow();
    setUpTextBoxes();
    setUpStatusBar();
    setUpAdPanes();
    Form1 = this;
    FormCreate();
}

TForm1::~TForm1()
{
    CheckThreads::instance().stopAll();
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

// The panes' profile is made after the panes, so the window releases it after their pages.
void TForm1::setUpAdPanes()
{
    QWebEngineProfile *profile = createAdProfile(this);
    setUpAdPane(adweb1, profile);
    setUpAdPane(adweb2, profile);
    connect(adweb1->page(), &QWebEnginePage::newWindowRequested, this, &TForm1::adweb1NewWindow2);
    connect(adweb2->page(), &QWebEnginePage::newWindowRequested, this, &TForm1::adweb2NewWindow2);
}

void TForm1::FormCreate()
{
    CheckThreads::instance().start(QThread::create(StartChkVer));
    adweb1->load(m_addresses.ad1);
    adweb2->load(m_addresses.ad2);
}

void StartChkVer()
{
    new TChkVer(QStringLiteral("10003"), QStringLiteral("vantorel.php"), Form1);
}

// While the program is stopping the check, the answer is No without asking.
void AskForUpdate()
{
    if (CheckThreads::instance().isStopping())
        return;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        Form1, QStringLiteral(" "), QStringLiteral("软件版本已更新,是否下载新版软件?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        QDesktopServices::openUrl(Form1->addresses().download);
}

void TForm1::adweb1NewWindow2(QWebEngineNewWindowRequest &request)
{
    divertNewWindow(request, m_addresses.ad1Click);
}

void TForm1::adweb2NewWindow2(QWebEngineNewWindowRequest &request)
{
    divertNewWindow(request, m_addresses.ad2Click);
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
    const QString exportText = exportTextOf(Memo1->toPlainText());
    const QString proposedName = proposedExportName(QLocale::system(), QDate::currentDate());
    if (exportText.isEmpty()) {
        showNothingToExport(this);
        return;
    }
    sd->selectFile(proposedName);
    if (sd->exec() != QDialog::Accepted || sd->selectedFiles().isEmpty())
        return;
    const QString path = sd->selectedFiles().constFirst();
    if (QFileInfo::exists(path) && !confirmOverwrite(this, path))
        return;
    writeExport(path, exportText);
}

void TForm1::writeExport(const QString &path, const QString &exportText)
{
    const QByteArray encoding = systemEncodingName();
    SaveResult result = saveExportFile(path, exportText, encoding);
    if (result.outcome == SaveResult::Unencodable) {
        if (!agreeToSaveAsUtf8(this, firstUnencodableLine(exportText, encoding), encoding))
            return;
        result = saveExportFile(path, exportText, QByteArrayLiteral("UTF-8"));
    }
    if (result.outcome == SaveResult::Failed)
        showSaveFailure(this, path, result.error);
}
