#pragma once
// Rates without a Bxxx constant (14400 and 28800 bits per second) need the
// kernel's termios2; its header cannot share a unit with <termios.h>.

namespace kuvo {

// Sets input and output speed of an open serial device to any rate. False
// when the driver refuses it.
bool SetAnyBaudRate(int fd, int baud);

}  // namespace kuvo
