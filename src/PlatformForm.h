#pragma once

#include "core/PlatformRules.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The platform checks: the platform checked against, its rules (every platform keeps its
// own while the form is open), and what happens to phrases breaking them. The tab 平台 of
// the options dialog.
class PlatformForm : public QWidget
{
    Q_OBJECT

public:
    explicit PlatformForm(const tarvique::CheckOptions &options, QWidget *parent = nullptr);

    tarvique::CheckOptions options() const { return m_options; }
    void showOptions(const tarvique::CheckOptions &options);

private:
    void addFields();
    void takePlatform();
    void showRules();
    void restoreDefaults();
    void edit(const std::function<void(tarvique::PlatformRules &)> &change);

    // The options as edited; a field's edit goes straight into its platform's rules, so
    // switching platforms loses nothing and fields left alone keep their values exactly.
    tarvique::CheckOptions m_options;
    bool m_showing = false;
    QComboBox *m_platform;
    QSpinBox *m_maxLength;
    QLabel *m_lengthUnit;
    QSpinBox *m_maxWords;
    QLineEdit *m_forbidden;
    QSpinBox *m_perAdgroup;
    QPushButton *m_restore;
    QComboBox *m_onViolation;
};
