#include "ImportPrompts.h"

#include "core/KeywordImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tarvique {

namespace {

// A small modal dialog: a line of text, the given controls, OK and Cancel.
class ChoiceDialog : public QDialog
{
public:
    ChoiceDialog(QWidget *parent, const QString &objectName, const QString &text)
        : QDialog(parent),
          m_layout(new QVBoxLayout(this))
    {
        setObjectName(objectName);
        setWindowTitle(QGuiApplication::applicationDisplayName());
        auto *label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        m_layout->addWidget(label);
    }

    void add(QWidget *control) { m_layout->addWidget(control); }

    bool ask()
    {
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        m_layout->addWidget(buttons);
        return exec() == QDialog::Accepted;
    }

private:
    QVBoxLayout *m_layout;
};

struct EncodingChoice {
    const char *name;
    const char16_t *shown;
};

constexpr EncodingChoice kEncodings[] = {
    {"UTF-8", u"UTF-8"},
    {"GB18030", u"GB18030（GBK、GB2312）"},
    {"Big5", u"Big5（繁体中文）"},
    {"Shift_JIS", u"Shift-JIS（日文）"},
    {"windows-1252", u"Windows-1252（西欧）"},
    {"UTF-16LE", u"UTF-16 LE"},
    {"UTF-16BE", u"UTF-16 BE"},
};

constexpr int kPreviewLines = 20;

} // namespace

std::optional<ColumnChoice> askImportColumn(QWidget *parent, const QString &fileName,
                                            const ImportResult &read)
{
    ChoiceDialog dialog(
        parent, QStringLiteral("importColumnDialog"),
        QStringLiteral("%1 有 %2 列，请选择要导入的列：").arg(fileName).arg(read.columnCount()));
    auto *columns = new QComboBox;
    columns->setObjectName(QStringLiteral("importColumn"));
    for (int i = 0; i < read.columnCount(); ++i)
        columns->addItem(QStringLiteral("第 %1 列：%2").arg(i + 1).arg(read.firstRow[i]));
    columns->setCurrentIndex(read.column);
    auto *header = new QCheckBox(QStringLiteral("第一行是表头"));
    header->setObjectName(QStringLiteral("importHeader"));
    header->setChecked(read.header);
    dialog.add(columns);
    dialog.add(header);
    if (!dialog.ask())
        return std::nullopt;
    return ColumnChoice{.column = columns->currentIndex(), .header = header->isChecked()};
}

QByteArray askImportEncoding(QWidget *parent, const QString &fileName, const QByteArray &sample)
{
    ChoiceDialog dialog(parent, QStringLiteral("importEncodingDialog"),
                        QStringLiteral("无法确定文件编码，请选择：\n%1").arg(fileName));
    auto *encodings = new QComboBox;
    encodings->setObjectName(QStringLiteral("importEncoding"));
    for (const EncodingChoice &encoding : kEncodings)
        encodings->addItem(QString::fromUtf16(encoding.shown), QByteArray(encoding.name));
    auto *preview = new QPlainTextEdit;
    preview->setObjectName(QStringLiteral("importPreview"));
    preview->setReadOnly(true);
    preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    const auto showPreview = [=] {
        preview->setPlainText(decodedPreview(sample, encodings->currentData().toByteArray(), kPreviewLines));
    };
    QObject::connect(encodings, &QComboBox::currentIndexChanged, preview, showPreview);
    // Text that is not UTF-8 is most often GBK with a stray byte.
    encodings->setCurrentIndex(encodings->findData(QByteArray("GB18030")));
    showPreview();
    dialog.add(encodings);
    dialog.add(preview);
    dialog.resize(420, 360);
    if (!dialog.ask())
        return {};
    return encodings->currentData().toByteArray();
}

} // namespace tarvique
