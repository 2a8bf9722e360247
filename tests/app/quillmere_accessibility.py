#!/usr/bin/python3
"""Drives the running desktop program as a screen reader and a user do: through the
accessibility tree (AT-SPI) and X11 input (xdotool). Started by quillmere_accessibility.sh with
the program already showing the project; prints one line per check and exits 1 when one fails.

Usage: quillmere_accessibility.py QUILLMERE-CLI PROJECT TOP-HEIGHT SCREENSHOT-DIR|-
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

failures = []


def check(condition, what):
    print(("ok: " if condition else "FAILED: ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def wait_for(predicate, seconds=10.0):
    """The first true answer of predicate within the time, else None."""
    deadline = time.monotonic() + seconds
    while True:
        answer = predicate()
        if answer or time.monotonic() > deadline:
            return answer
        time.sleep(0.2)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Quillmere":
            return app
    return None


def find(root, role, name=None, pattern=None):
    """The first node of the role whose name is name (or matches pattern), depth first."""
    def matches(node):
        try:
            if node.getRoleName() != role:
                return False
        except Exception:
            return False
        if name is not None:
            return node.name == name
        return pattern is None or re.fullmatch(pattern, node.name or "") is not None
    return pyatspi.findDescendant(root, matches) if root is not None else None


def top_level(app, name):
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.name == name:
            return child
    return None


def showing(node):
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def act(node, action):
    interface = node.queryAction()
    for i in range(interface.nActions):
        if interface.getName(i) == action:
            return interface.doAction(i)
    raise RuntimeError(f"{node.name!r} offers no {action!r} action")


def shot(directory, name):
    if directory != "-":
        os.makedirs(directory, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(directory, name + ".png")], check=False)


def keys(window_id, *names):
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=False)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)


def saved_playhead(window_id, cli, project):
    """Saves with Ctrl+S as a user does and reads the stored playhead back."""
    before = os.path.getmtime(project)
    keys(window_id, "ctrl+s")
    wait_for(lambda: os.path.getmtime(project) != before, 10)
    info = subprocess.run([cli, "info", project], capture_output=True, text=True).stdout
    found = re.search(r"playhead (\d+)", info)
    return int(found.group(1)) if found else None


def main():
    cli, project = sys.argv[1], sys.argv[2]
    top_height = int(sys.argv[3])
    shots = sys.argv[4]
    app = wait_for(application, 30)
    if not check(app is not None, "the program appears in the accessibility tree"):
        return 1
    window = wait_for(lambda: find(app, "frame", "Document window"), 20)
    check(window is not None, "its document window is there")

    # The stored split: the upper pane opens at the project's height.
    upper = find(window, "split pane", "Scene and tabs")
    check(upper is not None and extents(upper)[3] == top_height,
          f"the upper pane opens {top_height} high (is {extents(upper)[3] if upper else None})")

    # The memory button reads the figure it shows.
    memory = wait_for(lambda: find(window, "push button", pattern=r"Graphics memory: \d+(\.\d+)?(B|KB|MB|GB)"))
    check(memory is not None, "the memory button's name reads its figure"
          + (f" ({memory.name})" if memory else ""))

    # The camera switch toggled through the accessibility interface opens the panel, which hangs
    # below the button with its left edge at the button's centre.
    camera = find(window, "check box", "Camera")
    check(camera is not None, "the Camera switch is named")
    act(camera, "Toggle")
    panel = wait_for(lambda: (lambda p: p if showing(p) else None)(top_level(app, "Camera")))
    if check(panel is not None, "toggling the Camera switch opens the camera panel"):
        bx, by, bw, bh = extents(camera)
        px, py, _, _ = extents(panel)
        check((px, py) == (bx + bw // 2, by + bh),
              f"the panel hangs from the button's centre (panel {px},{py}; button {bx},{by} {bw}x{bh})")
        check(camera.getState().contains(pyatspi.STATE_CHECKED), "the switch reads as on")
        time.sleep(0.5)
        shot(shots, "camera-panel")
        act(camera, "Toggle")
        check(wait_for(lambda: not showing(top_level(app, "Camera")), 5), "toggling again closes it")

    # The workspace switch opens the drawer with its two views.
    workspace = find(window, "check box", "Workspace")
    act(workspace, "Toggle")
    check(wait_for(lambda: showing(find(window, "filler", "Top view"))), "toggling Workspace opens the drawer")
    act(workspace, "Toggle")
    check(wait_for(lambda: not showing(find(window, "filler", "Top view")), 5), "toggling again closes it")

    # A click on an item brings the inspector forward; its title reads the item's behavior.
    timeline = find(window, "filler", "Timeline")
    tx, ty, _, _ = extents(timeline)
    window_id = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "demo.quillmere"],
                               capture_output=True, text=True).stdout.split()[-1]
    subprocess.run(["xdotool", "mousemove", str(tx + 100), str(ty + 24 + 15), "click", "1"], check=True)
    inspector = find(window, "filler", "Inspector")
    check(wait_for(lambda: showing(inspector)), "a click on an item shows the Inspector")
    title = find(inspector, "label", pattern=r".+")
    check(title is not None and title.name not in ("", "Inspector title"),
          f"the inspector's title reads what it shows ({title.name if title else None})")
    time.sleep(0.5)
    shot(shots, "inspector-container")
    # An animation's options, then a bare row's track and layer text, read as shown.
    subprocess.run(["xdotool", "mousemove", str(tx + 8), str(ty + 24 + 31 + 15), "click", "1"], check=True)
    check(wait_for(lambda: title.name not in ("", "Container")), f"an animation's title is read ({title.name})")
    time.sleep(0.5)
    shot(shots, "inspector-animation")
    subprocess.run(["xdotool", "mousemove", str(tx + 600), str(ty + 24 + 31 + 15), "click", "1"], check=True)
    check(wait_for(lambda: find(inspector, "label", pattern=r"Track '.*' at Index \d+, Layer '.*' at Index \d+")),
          "a bare row's track and layer text is read as shown")
    time.sleep(0.5)
    shot(shots, "inspector-track")

    # Frame rate 30 chosen in the preferences moves Alt+Right 30 frames in the open document.
    act(find(window, "menu item", "Preferences…"), "Press")
    preferences = wait_for(lambda: (lambda p: p if showing(p) else None)(top_level(app, "Preferences")))
    if check(preferences is not None, "the preferences open"):
        rate = find(preferences, "combo box", pattern=r"25|30")
        preferences_id = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Preferences$"],
                                        capture_output=True, text=True).stdout.split()[-1]
        # As a user chooses: a click opens the menu, Down and Return pick the next entry.
        x, y, w, h = extents(rate)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "Down", "Return"], check=True)
        check(wait_for(lambda: rate.name == "30", 5), f"30 frames per second chosen ({rate.name})")
        keys(preferences_id, "Escape")
    start = saved_playhead(window_id, cli, project)
    keys(window_id, "alt+Right")
    moved = saved_playhead(window_id, cli, project)
    check(start is not None and moved == start + 30, f"Alt+Right moves 30 frames (from {start} to {moved})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
