# The items of the pop-up menu that is open in the application whose window is
# titled TITLE, as a screen reader reads them over AT-SPI: one name a line.
# Waits up to 15 s (MENU_WAIT) for a menu; prints nothing when none opens. With a second
# argument, the item of that name is chosen, as a screen reader's user would.
import os, sys, time
import pyatspi

title = sys.argv[1]
ITEMS = (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM)


def items(node, depth, out):
    if node is None or depth > 40:
        return
    try:
        role, states = node.getRole(), node.getState()
    except Exception:
        return
    if role in ITEMS and states.contains(pyatspi.STATE_SHOWING):
        out.append(node)
    for i in range(node.childCount):
        try:
            items(node.getChildAtIndex(i), depth + 1, out)
        except Exception:
            pass


deadline = time.time() + float(os.environ.get("MENU_WAIT", "15"))
out = []
while not out and time.time() < deadline:
    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        names = [(app.getChildAtIndex(i).name or "") for i in range(app.childCount)]
        if title in names:
            items(app, 0, out)
    if not out:
        time.sleep(0.3)
for node in out:
    print((node.name or "").strip())
if len(sys.argv) > 2:
    for node in out:
        if (node.name or "").strip() == sys.argv[2]:
            node.queryAction().doAction(0)
            break
