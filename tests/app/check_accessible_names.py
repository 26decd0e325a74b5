"""Walks every window of the desktop program through the accessibility bus (AT-SPI), as a screen
reader sees it, and fails on any control that takes the focus without a name that says what it
is. Run under a session bus and an X server (see CMakeLists.txt): the program is started and
driven through the entry screen, the main menu with its information list, the presentation,
the search window, its two calendars and a message box."""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

BIN = os.environ.get("PROPUESTARIO_BIN", os.path.join(os.path.dirname(__file__), "../../build/bin"))
SKIP = 77  # ctest's skip code for this test
IN_CI = os.environ.get("CI") == "true"

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    pyatspi = None

# Names that say nothing: empty, a bare number, punctuation, or the kind of control.
MEANINGLESS = re.compile(r"^[\W\d_]*$")
MONTHS = "enero febrero marzo abril mayo junio julio agosto septiembre octubre noviembre diciembre".split()
FULL_DATE = re.compile(r"^\d{1,2} de (%s) de \d{4}$" % "|".join(MONTHS))


def wait_for(find, what, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # the tree changes under the walk; ask again
            found = None
        if found:
            return found
        time.sleep(0.2)
    raise AssertionError("no apareció: " + what)


def pump():
    """Delivers the accessibility events that have arrived."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def descendants(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(min(count, 500)):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from descendants(child, depth + 1)


def states(node):
    return node.getState()


def showing(node):
    state = states(node)
    return state.contains(pyatspi.STATE_SHOWING) and state.contains(pyatspi.STATE_VISIBLE)


def label_names(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return [name for name in names if name and not MEANINGLESS.match(name)]


def problem(node):
    """Why a focusable control's name does not say what it is, or None."""
    name = (node.name or "").strip()
    role = node.getRoleName()
    if node.getRole() == pyatspi.ROLE_TABLE_CELL:
        # A day of the calendar is read with its full date.
        if FULL_DATE.match(name) or not states(node).contains(pyatspi.STATE_FOCUSABLE):
            return None
        return "día sin fecha completa: %r" % name
    if node.getRole() == pyatspi.ROLE_COMBO_BOX:
        # A list's name may be its current entry: its caption must then be its label.
        if label_names(node):
            return None
        return "lista sin leyenda: %r" % name
    if not name or MEANINGLESS.match(name) or name.lower() == role.lower():
        return "%s sin nombre: %r" % (role, name)
    return None


def unnamed_controls(window):
    found = []
    for node in descendants(window):
        try:
            if node is window or not showing(node) or not states(node).contains(pyatspi.STATE_FOCUSABLE):
                continue
            # Entries of lists and menus are named by their text; their list is checked.
            if node.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_MENU_ITEM):
                continue
            why = problem(node)
        except Exception:
            continue
        if why:
            found.append(why)
    return found


class AccessibleNames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data = tempfile.TemporaryDirectory()
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   XDG_DATA_HOME=cls.data.name, XDG_CACHE_HOME=cls.data.name,
                   # The user's own settings would choose the user's last database.
                   XDG_CONFIG_HOME=cls.data.name, LANG="es_MX.UTF-8")
        cls.program = subprocess.Popen([os.path.join(BIN, "propuestario")], env=env)

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == cls.program.pid:
                    return app
            return None
        cls.app = wait_for(application, "el programa en el bus de accesibilidad")

    @classmethod
    def tearDownClass(cls):
        cls.program.kill()
        cls.program.wait()
        cls.data.cleanup()

    def window(self, name):
        def find():
            for i in range(self.app.childCount):
                window = self.app.getChildAtIndex(i)
                if window is not None and window.name == name and showing(window):
                    return window
            return None
        window = wait_for(find, "la ventana «%s»" % name)
        # A window is a frame, a dialog or an alert to a screen reader, never a filler.
        self.assertIn(window.getRole(), (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT),
                      "ventana «%s»: %s" % (name, window.getRoleName()))
        return window

    def control(self, window, name, role=None):
        return wait_for(lambda: next((node for node in descendants(window)
                                      if node.name == name and (role is None or node.getRole() == role)
                                      and showing(node)), None),
                        "«%s» en «%s»" % (name, window.name))

    def press(self, window, name):
        action = self.control(window, name).queryAction()
        for i in range(action.nActions):
            if action.getName(i) in ("press", "Press", "click", "SetFocus") or i == action.nActions - 1:
                action.doAction(i)
                return

    def give_keyboard_to(self, title):
        """X's input focus to the program's window of that title (no window manager needed)."""
        subprocess.run(["xdotool", "search", "--sync", "--limit", "1", "--pid", str(self.program.pid),
                        "--name", "^%s$" % re.escape(title), "windowfocus", "--sync"], check=True, timeout=20)
        time.sleep(0.3)

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
        time.sleep(0.3)

    def assertNamed(self, window):
        self.assertEqual(unnamed_controls(window), [], "ventana «%s»" % window.name)

    def focused(self, window):
        """The innermost object with the focus (a widget that holds it passes it on)."""
        found = [node for node in descendants(window) if showing(node) and states(node).contains(pyatspi.STATE_FOCUSED)]
        return found[-1] if found else None

    def test_every_window_names_its_controls(self):
        entry = self.window("Iniciativas de reforma electoral federal")
        self.assertNamed(entry)
        self.press(entry, "Entrar")

        menu = self.window("Seleccione una opción")
        self.press(menu, "Información adicional")
        listing = self.control(menu, "Información adicional", pyatspi.ROLE_LIST)
        self.assertNamed(menu)
        # The information list by keyboard: the arrows only move; Enter opens the presentation.
        self.give_keyboard_to("Seleccione una opción")
        self.key("Tab", "Tab", "Tab", "Tab")  # from «Buscador de Iniciativas» to the list
        self.assertTrue(states(listing).contains(pyatspi.STATE_FOCUSED))
        self.key("Down", "Down", "Up")
        self.assertEqual(self.app.childCount, 1)  # the arrows opened nothing
        self.key("Up", "Return")
        presentation = self.window("Acerca de la base de datos")
        self.assertNamed(presentation)
        self.press(presentation, "Cerrar Ventana")
        self.press(menu, "Buscador de Iniciativas")

        search = self.window("Búsqueda de iniciativas")
        keyword = self.control(search, "Búsqueda por palabra")
        self.assertNamed(search)
        # The count line is announced when it changes, and the focus stays where it was.
        wait_for(lambda: any(node.name.endswith("iniciativas") or "iniciativas (" in node.name
                             for node in descendants(search)
                             if node.getRole() == pyatspi.ROLE_LABEL), "la cuenta de iniciativas")
        # The entries of a list are heard with their numbers, greyed ones as having none.
        counted = re.compile(r"^\S.*, (\d[\d\u00a0\u202f ]* iniciativas?|ninguna iniciativa)$")
        wait_for(lambda: any(counted.match(node.name or "") for node in descendants(search)
                             if node.getRole() == pyatspi.ROLE_LIST_ITEM), "los números de las entradas")
        self.assertNotIn("\n", self.control(search, "Búsqueda amplia: sin distinguir acentos, plurales ni orden de "
                                                     "las palabras").name)
        focus_before = self.focused(search)
        announced = []
        listener = lambda event: announced.append(event.source.name)
        pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name")
        keyword.queryEditableText().setTextContents("palabra que no está")
        wait_for(lambda: pump() or "Ninguna iniciativa coincide" in announced, "el aviso de la cuenta")
        pyatspi.Registry.deregisterEventListener(listener, "object:property-change:accessible-name")
        self.assertEqual(self.focused(search), focus_before)
        for button, title in (("Elegir la fecha inicial", "Fecha inicial"), ("Elegir la fecha final", "Fecha final")):
            self.press(search, button)
            calendar = self.window(title)
            self.assertNamed(calendar)
            day = wait_for(lambda: self.focused(calendar), "el día con el foco")
            self.assertRegex(day.name, FULL_DATE)
            self.key("Escape")
            wait_for(lambda: all(self.app.getChildAtIndex(i).name != title for i in range(self.app.childCount)),
                     "el cierre del calendario")

        # A message box: an impossible start date stops the search with a message.
        self.control(search, "Fecha de presentación desde").queryEditableText().setTextContents("31/02/2010")
        self.press(search, "Buscar")
        message = self.window("Propuestario")
        self.assertNamed(message)
        button = next(node for node in descendants(message) if node.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        button.queryAction().doAction(0)


def main():
    if pyatspi is None or not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("No se puede comprobar la accesibilidad: falta pyatspi, la pantalla o el bus de sesión.")
        return 1 if IN_CI else SKIP
    try:
        pyatspi.Registry.getDesktop(0).childCount
    except Exception as error:
        print("No arrancó el bus de accesibilidad: %s" % error)
        return 1 if IN_CI else SKIP
    result = unittest.main(exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
