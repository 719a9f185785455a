#pragma once

#include "archive/loggername.h"

#include <QDialog>

class QLineEdit;

namespace orvandel::app {

// Name…: a logger's name and location, for the archive to keep. Its
// address stands above them, as it cannot be changed here.
class LoggerNameDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit LoggerNameDialog(const archive::LoggerName &logger, QWidget *parent = nullptr);

    // The logger as entered, at its address.
    archive::LoggerName logger() const;

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *locationEdit() const { return m_location; }

private:
    QString m_address;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_location = nullptr;
};

} // namespace orvandel::app
