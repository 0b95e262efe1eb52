#pragma once
// Press-and-hold as the suite's touch terminals know it: a finger (or the left
// mouse button) held still on a widget for the system's press-and-hold
// interval asks for the widget's context menu, as a right click does, and the
// release that follows clicks nothing. A touch on a widget that takes no
// touch events reaches it as a synthesized left press, so both are served.
class QWidget;

namespace touch {

// Maps press-and-hold to a context-menu request on the widget (which owns the
// mapping). Moving farther than the drag distance, releasing, hiding or
// disabling the widget before the interval ends cancels it.
void MapPressAndHold(QWidget *widget);

}  // namespace touch
