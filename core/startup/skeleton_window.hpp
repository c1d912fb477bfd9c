#pragma once

#include <QWidget>
#include <memory>

namespace tamberlo {

// Registers the shipped Thai and Latin fonts; returns how many loaded.
int registerAppFonts();

// The first window: the brand name and a Thai line, until start-up is built.
std::unique_ptr<QWidget> makeSkeletonWindow();

}  // namespace tamberlo
