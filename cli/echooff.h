#pragma once

namespace orvandel::cli {

// While it lives, a terminal on the descriptor `fd` does not show what is
// typed, so a password typed there stays off the screen. Nothing for a
// descriptor that is no terminal (a pipe, a file).
class EchoOff final
{
public:
    explicit EchoOff(int fd);
    ~EchoOff();
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

    bool isTerminal() const { return m_restore; }

private:
    int m_fd;
    bool m_restore = false;
    unsigned m_localFlags = 0;
};

} // namespace orvandel::cli
