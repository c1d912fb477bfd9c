#pragma once

namespace tamberlo {

// How the pay sheet arranges itself for the size of its body.
enum class PayArrangement { phone, wide, stacked };

struct PaySheetLayout {
  PayArrangement arrangement = PayArrangement::wide;
  int padding = 16;
  // The sidebar's width (wide) or height (stacked); 0 on a phone.
  int sidebarExtent = 0;
  bool denseSidebar = false;

  // `innerWidth`/`innerHeight`: the body less the safe-area insets.
  static PaySheetLayout of(int bodyWidth, int bodyHeight, int innerWidth, int innerHeight);
};

// Where the main panel puts its controls beside its keypad.
enum class PanelControls { beside, column, scrolling };

struct PanelControlsLayout {
  PanelControls kind = PanelControls::column;
  int controlsExtent = 0;  // width (beside) or greatest height (scrolling)

  static PanelControlsLayout of(bool phone, int width, int height);
};

// The cash keypad's geometry for its height: cells of at least 40, else a
// fixed 178-high block that scrolls.
struct CashKeypadGeometry {
  static constexpr int kGap = 6;
  static constexpr int kFixedCell = 40;
  static constexpr int kFixedBlock = 4 * kFixedCell + 3 * kGap;  // 178

  int barHeight = 54;
  int keysHeight = 0;
  double cell = 0;
  bool fixedBlock = false;

  static CashKeypadGeometry of(int height);
};

}  // namespace tamberlo
