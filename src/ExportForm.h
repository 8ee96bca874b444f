#pragma once

#include "core/ExportProfile.h"

#include <QWidget>

class ElidedLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The export profile's fields, with a preview of the first row the chosen format writes:
// the tab 导出 of the options dialog and the body of 导出为….
class ExportForm : public QWidget
{
    Q_OBJECT

public:
    // The preview shows the first phrase given, or an example.
    ExportForm(const tarvique::ExportProfile &profile, const QString &mainKeyword, const QString &firstPhrase,
               QWidget *parent = nullptr);

    tarvique::ExportProfile profile() const;
    // Whether every value can be written; the faulty fields say what is wrong.
    bool isValid() const;

signals:
    void validityChanged(bool valid);

private:
    void addFields();
    void showProfile(const tarvique::ExportProfile &profile);
    void takeFormat();
    void showPreview();
    void showMatchChoice();
    void showFaults(const tarvique::ExportProfile &chosen);
    QLayout *makeTemplateRow();
    void readTemplate();
    void clearTemplate();
    void showTemplate(const tarvique::ExportProfile &chosen);
    void selectFormat(tarvique::ExportFormat format, tarvique::BulkPlatform platform);
    tarvique::BulkPlatform chosenPlatform() const;

    QString m_mainKeyword;
    QString m_phrase;
    QComboBox *m_format;
    QComboBox *m_encoding;
    QComboBox *m_eol;
    QSpinBox *m_split;
    QSpinBox *m_perAdgroup;
    QList<QCheckBox *> m_match;
    QComboBox *m_matchOne; // the Chinese sheets take one match type
    QLineEdit *m_campaign;
    QLineEdit *m_adgroup;
    QLineEdit *m_bid;
    QLineEdit *m_url;
    QLabel *m_templateState;
    QPushButton *m_readTemplate;
    QPushButton *m_clearTemplate;
    QCheckBox *m_csvGuard;
    ElidedLabel *m_preview;
    QLabel *m_valueError;
    decltype(tarvique::ExportProfile::templates) m_templates;
    tarvique::BulkPlatform m_keptPlatform =
        tarvique::BulkPlatform::Baidu; // the profile's, while a format for no platform is chosen
    bool m_valid = true;
    bool m_oneMatch = false; // m_matchOne is shown instead of the check boxes
};
