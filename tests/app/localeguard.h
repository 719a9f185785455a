#pragma once

#include <QLocale>

namespace orvandel::app::test {

// Sets the default locale for one test and puts the previous one back.
class LocaleGuard final
{
public:
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_previous); }
    LocaleGuard(const LocaleGuard &) = delete;
    LocaleGuard &operator=(const LocaleGuard &) = delete;

private:
    QLocale m_previous;
};

} // namespace orvandel::app::test
