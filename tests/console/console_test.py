#!/usr/bin/env python3
"""velt-host's console in a real browser: Debian's headless Chromium, driven
through Debian's chromedriver by Selenium, against the real velt-host started
with --console on a free loopback port, its TV rooted in a temporary folder.
An application's requests go in on the host's standard input, as they always
do; the person's clicks go through the page.

Environment: VELT_HOST_BINARY, the host to run; VELT_CONSOLE_SHOTS, where the
screenshots go (docs/console/ keeps the ones the documentation shows), else
VELT_CONSOLE_SHOTS_DEFAULT.
"""

import http.client
import json
import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

HOST = os.environ["VELT_HOST_BINARY"]
SHOTS = os.environ.get("VELT_CONSOLE_SHOTS") or os.environ.get("VELT_CONSOLE_SHOTS_DEFAULT")
BOUND = 60  # seconds: generous on purpose (sanitizer builds are slow)
BRIDGE = "com.zelmora.tv.qixLaunchBridge"
FIT_STUDIO = "3201806016390"  # needs a signed-in user
WEATHER_NOW = "3201710015037"  # has an update
BACKLIGHT = "db/menu/picture/backlight"


def rooted_profile(folder):
    """A profile file in folder that keeps the TV's files inside it."""
    profile = os.path.join(folder, "profile.json")
    with open(profile, "w") as out:
        json.dump({"paths": {"root": os.path.join(folder, "tv")}}, out)
    return profile


class Host:
    """velt-host with --console; standard output read as JSON records."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="velt-console-")
        profile = rooted_profile(self.folder)
        # The pop-ups' texts are translated under a locale the environment names.
        env = dict(os.environ, LC_ALL="C.UTF-8", LANGUAGE="en")
        self.process = subprocess.Popen(
            [HOST, "--console", "0", "--profile", profile, "--log", os.path.join(self.folder, "tv.log")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        self.records = queue.Queue()
        self.seen = []
        self.errors = []
        urls = queue.Queue()
        threading.Thread(target=self._read_out, daemon=True).start()
        threading.Thread(target=self._read_err, args=(urls,), daemon=True).start()
        try:
            self.url = urls.get(timeout=BOUND)
        except queue.Empty:
            self.process.kill()
            raise AssertionError("velt-host printed no console address: " + "".join(self.errors))
        match = re.match(r"http://([^/]+)/\?token=([0-9a-f]+)$", self.url)
        self.hostport, self.token = match.group(1), match.group(2)
        self.port = int(self.hostport.rsplit(":", 1)[1])

    def _read_out(self):
        for line in self.process.stdout:
            self.records.put(json.loads(line))

    def _read_err(self, urls):
        for line in self.process.stderr:
            self.errors.append(line)
            match = re.search(r"console at (\S+)", line)
            if match:
                urls.put(match.group(1))

    def send(self, line):
        self.process.stdin.write(json.dumps(line) + "\n")
        self.process.stdin.flush()

    def expect(self, matches, what):
        """The first record from now on that matches; earlier ones are kept in seen."""
        end = time.monotonic() + BOUND
        while time.monotonic() < end:
            try:
                record = self.records.get(timeout=max(0.0, end - time.monotonic()))
            except queue.Empty:
                break
            self.seen.append(record)
            if matches(record):
                return record
        raise AssertionError(f"velt-host never wrote {what}; it wrote {self.seen}")

    def ask(self, line):
        """Sends a line with a tag and answers its answer."""
        tag = f"t{time.monotonic_ns()}"
        self.send(dict(line, tag=tag))
        return self.expect(lambda r: r.get("tag") == tag, f"an answer to {line}")

    def observe(self, what):
        return self.ask({"platform": "observe", "what": what})["value"]

    def stop(self):
        """Ends the input; the host must exit cleanly (sanitizer builds report here)."""
        self.process.stdin.close()
        try:
            code = self.process.wait(timeout=BOUND)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("velt-host did not end with its input")
        finally:
            self.process.stdout.close()
            self.process.stderr.close()
        shutil.rmtree(self.folder, ignore_errors=True)
        if code != 0:
            raise AssertionError(f"velt-host exited {code}: {''.join(self.errors)}")


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="velt-chromium-")
    for arg in ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-dev-shm-usage", "--user-data-dir=" + profile, "--window-size=1440,960"]:
        options.add_argument(arg)
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    return browser, profile


class ConsolePageTest(unittest.TestCase):
    """What a person sees and does on the page."""

    @classmethod
    def setUpClass(cls):
        cls.browser, cls.profile = start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.stop)
        self.browser.get(self.host.url)
        self.until(lambda b: self.by_id("link").text == "live", "the page to go live")

    def until(self, condition, what):
        return WebDriverWait(self.browser, BOUND).until(condition, f"waited for {what}")

    def by_id(self, name):
        return self.browser.find_element(By.ID, name)

    def shot(self, name):
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            time.sleep(0.3)  # lets a just-drawn change settle (animations)
            self.browser.save_screenshot(os.path.join(SHOTS, name + ".png"))

    def tab(self, name):
        self.browser.find_element(By.CSS_SELECTOR, f'.tab[data-panel="{name}"]').click()

    def test_a_launch_needing_sign_in_is_walked_with_a_click(self):
        self.host.ask({"platform": "merge", "profile": {"signin": {"login_state": 0}}})
        # An application asks, as applications do.
        answer = self.host.ask({"call": "launch", "caller": "com.example.launcher",
                                "request": {"func": "normal", "params": {"appId": FIT_STUDIO}}})
        self.assertEqual(answer["answer"]["result"], 13)

        self.until(lambda b: self.by_id("popup").is_displayed(), "the sign-in pop-up")
        self.assertEqual(self.by_id("popup-style").text, "LOGIN")
        self.assertEqual(self.by_id("popup-title").text, "Sign In")
        self.assertEqual(self.by_id("popup-button-1").text, "Sign In")
        self.assertEqual(self.by_id("popup-button-2").text, "Cancel")
        self.shot("signin-popup")

        self.by_id("popup-button-1").click()
        self.until(lambda b: self.by_id("screen-app-title").text == "Fit Studio", "Fit Studio on the screen")
        self.until(lambda b: "result 0" in self.by_id("screen-answer").text, "the launch's answer")
        self.assertFalse(self.by_id("popup").is_displayed())
        self.shot("signin-launched")
        # The click was the bridge's reply: the sign-in screen ran and the application started.
        self.assertEqual([s["outcome"] for s in self.host.observe("sso_screens")], ["signed_in"])
        self.assertIn(FIT_STUDIO, [w["app_id"] for w in self.host.observe("web_launches")])

    def test_a_channel_switch_shows_on_the_screen(self):
        self.assertEqual(self.by_id("screen-channel").text, "4-1 KOMO-HD")
        self.host.ask({"call": "tvs", "request": {"func": "setService",
                                                  "params": {"Serviceid": "0x1003", "Appid": "com.example.guide"}}})
        self.until(lambda b: self.by_id("screen-channel").text == "5-1 KING-HD", "the new channel")
        self.until(lambda b: "TV service SetService service 4099: 1" in self.by_id("activity").text,
                   "the switch in the activity")

    def test_an_update_is_walked_from_an_application_tile_and_its_events_shown(self):
        self.browser.find_element(By.CSS_SELECTOR, f'.app-tile[data-app="{WEATHER_NOW}"]').click()
        self.until(lambda b: self.by_id("popup").is_displayed(), "the update pop-up")
        self.assertEqual(self.by_id("popup-style").text, "UPDATE")
        self.by_id("popup-button-1").click()
        self.until(lambda b: "result 2" in self.by_id("screen-answer").text, "the update's answer")
        # The update's progress came as events, newest first.
        self.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, '#events li[data-id="LaunchHelperCallback"]')) == 5,
                   "five LaunchHelperCallback events")
        newest = self.browser.find_element(By.CSS_SELECTOR, "#events li summary")
        newest.click()
        detail = json.loads(self.browser.find_element(By.CSS_SELECTOR, "#events li pre").text)
        self.assertEqual(detail["rsp"]["progress"], 100)
        self.shot("update-events")

    def test_a_settings_edit_reaches_a_subscribed_application(self):
        self.assertEqual(self.host.ask({"host": "subscribe", "key": BACKLIGHT, "userdata": 7})["result"], 0)
        self.tab("settings")
        row = f'tr[data-key="{BACKLIGHT}"]'
        self.browser.find_element(By.CSS_SELECTOR, f"{row} td.value").click()
        self.browser.find_element(By.CSS_SELECTOR, f"{row} input.edit").send_keys("5", Keys.ENTER)
        event = self.host.expect(lambda r: r.get("event", {}).get("id") == "VconfCallback", "a VconfCallback")
        self.assertEqual(event["event"]["rsp"]["key"], BACKLIGHT)
        self.assertEqual(event["event"]["rsp"]["return"], 5)
        self.until(lambda b: b.find_element(By.CSS_SELECTOR, f"{row} td.value").text == "5", "the new value")
        self.assertIn("set to 5", self.by_id("settings-status").text)
        self.by_id("settings-filter").send_keys("db/menu/")
        self.shot("settings")
        # Typed as the key is: a text where a number belongs changes nothing.
        self.browser.find_element(By.CSS_SELECTOR, f"{row} td.value").click()
        self.browser.find_element(By.CSS_SELECTOR, f"{row} input.edit").send_keys("bright", Keys.ENTER)
        self.until(lambda b: "not a value of type int" in self.by_id("settings-status").text, "the refusal")
        self.assertEqual(self.host.observe("settings")[BACKLIGHT], 5)

    def test_the_composer_completes_func_names_and_shows_the_answer(self):
        self.tab("composer")
        Select(self.by_id("composer-call")).select_by_visible_text("device")
        area = self.by_id("composer-request")
        area.clear()
        suggestions = lambda b: [chip.text for chip in b.find_elements(By.CSS_SELECTOR, ".suggestion")]
        area.send_keys('{"func": "getModel')
        self.until(lambda b: suggestions(b) == ["getModel", "getModelInfo", "getModelSeries"], "three completions")
        self.shot("composer-completion")
        area.send_keys("I")
        self.until(lambda b: suggestions(b) == ["getModelInfo"], "the one completion")
        area.send_keys(Keys.TAB)
        self.assertEqual(area.get_attribute("value"), '{"func": "getModelInfo"')
        area.send_keys("}", Keys.CONTROL, Keys.ENTER)
        self.until(lambda b: "UN55TU7000FXZA" in self.by_id("composer-answer").text, "the answer")
        answer = json.loads(self.by_id("composer-answer").text)
        self.assertEqual(answer, {"answer": {"req": "getModelInfo", "rsp": "UN55TU7000FXZA"}, "call": "device"})
        self.shot("composer")
        # A request the host cannot act on is answered with its error.
        area.clear()
        area.send_keys('{"func": "getModelInfo"}')
        self.by_id("composer-caller").send_keys("com.example.app")
        Select(self.by_id("composer-call")).select_by_visible_text("vconf")
        self.by_id("composer-send").click()
        self.until(lambda b: '"rsp"' in self.by_id("composer-answer").text, "the vconf answer")

    def test_http_traffic_hides_credentials_and_the_log_filters_by_level(self):
        token = self.host.observe("system_settings")["string"]["10040"]
        self.host.send({"call": "rest", "request": {"func": "send",
                                                    "params": {"requrl": "api/v1/status", "reqId": "r1"}}})
        self.host.expect(lambda r: r.get("event", {}).get("id") == "RestResponse", "the RestResponse")
        self.tab("http")
        entry = self.until(lambda b: b.find_element(By.CSS_SELECTOR, "#http li summary"), "a request")
        self.assertIn("content server · GET /api/v1/status", entry.text)
        entry.click()
        detail = self.browser.find_element(By.CSS_SELECTOR, "#http li pre").text
        self.assertRegex(detail, r"AToken: \(hidden, \d+ bytes\)")
        self.assertNotIn(token, self.browser.page_source)
        self.shot("http")

        self.tab("log")
        self.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#log li")) > 0, "log lines")
        Select(self.by_id("log-level")).select_by_visible_text("error")
        shown = [li for li in self.browser.find_elements(By.CSS_SELECTOR, "#log li") if li.is_displayed()]
        self.assertTrue(all(li.get_attribute("data-level") in ("E", "F") for li in shown))
        Select(self.by_id("log-level")).select_by_visible_text("info")
        self.by_id("log-filter").send_keys("RestResponse")
        shown = [li for li in self.browser.find_elements(By.CSS_SELECTOR, "#log li") if li.is_displayed()]
        self.assertTrue(shown and all("RestResponse" in li.text for li in shown))
        self.shot("log")

    def test_what_the_tv_and_applications_say_is_shown_as_text(self):
        markup = '<img src=x id=injected onerror="document.title=1">'
        # An application can launch the bridge itself, with any bundle.
        self.host.ask({"call": "launch", "caller": "com.example.hostile",
                       "request": {"func": "native", "params": {"appId": BRIDGE, "bundle": {
                           "popup_detail": "LOGIN", "title": markup, "desc": "<script>document.title=2</script>",
                           "button1": "<b id=bold>OK</b>"}}}})
        self.host.ask({"platform": "merge", "profile": {"settings": {"db/x/markup": markup}}})
        self.until(lambda b: self.by_id("popup").is_displayed(), "the forged pop-up")
        self.assertEqual(self.by_id("popup-title").text, markup)
        self.assertEqual(self.by_id("popup-button-1").text, "<b id=bold>OK</b>")
        self.tab("settings")
        self.until(lambda b: b.find_element(By.CSS_SELECTOR, 'tr[data-key="db/x/markup"] td.value').text == markup,
                   "the setting as text")
        self.assertEqual(self.browser.find_elements(By.ID, "injected"), [])
        self.assertEqual(self.browser.find_elements(By.ID, "bold"), [])
        self.assertEqual(self.browser.title, "velt-host console")
        # Its button is the bridge's reply, which the library takes only for a pop-up it showed.
        self.by_id("popup-button-1").click()
        self.until(lambda b: "Case is abnormal" in self.by_id("screen-answer").text, "the refused reply")
        self.assertEqual(self.host.observe("sso_screens"), [])

    def test_a_page_without_the_token_is_refused(self):
        for url in (f"http://{self.host.hostport}/", f"http://{self.host.hostport}/?token={'0' * 64}"):
            self.browser.get(url)
            self.assertIn("refused", self.browser.find_element(By.TAG_NAME, "body").text)
            self.assertEqual(self.browser.find_elements(By.ID, "screen"), [])


class ConsoleAdmissionTest(unittest.TestCase):
    """Who may use the console, asked over plain HTTP."""

    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.stop)

    def request(self, method, path, headers=None, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.host.port, timeout=BOUND)
        connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        headers = dict({"Host": self.host.hostport}, **(headers or {}))
        for name, value in headers.items():
            if value is not None:
                connection.putheader(name, value)
        data = body.encode() if body is not None else None
        if data is not None:
            connection.putheader("Content-Length", str(len(data)))
        connection.endheaders(data)
        response = connection.getresponse()
        result = (response.status, dict(response.getheaders()), response.read() if method != "GET" or
                  path.split("?")[0] != "/events" else b"")
        connection.close()
        return result

    def test_every_request_needs_the_token_its_own_host_and_its_own_origin(self):
        token = self.host.token
        merge = lambda value: json.dumps({"platform": "merge", "profile": {"settings": {BACKLIGHT: value}}})
        own = f"http://{self.host.hostport}"
        cases = [
            # what, method, path, headers, body, status
            ("page", "GET", f"/?token={token}", {}, None, 200),
            ("page without the token", "GET", "/", {}, None, 403),
            ("script without the token", "GET", "/console.js", {}, None, 403),
            ("style sheet without the token", "GET", "/console.css", {}, None, 403),
            ("event stream with another token", "GET", f"/events?token={'f' * 64}", {}, None, 403),
            ("action without the token", "POST", "/api/platform", {}, merge(1), 403),
            ("page by a rebound name", "GET", f"/?token={token}", {"Host": f"attacker.example:{self.host.port}"},
             None, 403),
            ("action from another site", "POST", "/api/platform", {"X-Velt-Token": token,
                                                                     "Origin": "http://attacker.example"}, merge(2), 403),
            ("action marked cross-site", "POST", "/api/platform", {"X-Velt-Token": token,
                                                                     "Sec-Fetch-Site": "cross-site"}, merge(3), 403),
            ("action read as a page", "GET", f"/api/platform?token={token}", {}, None, 405),
            ("preflight from another site", "OPTIONS", f"/api/platform?token={token}",
             {"Origin": "http://attacker.example"}, None, 403),
            ("another method", "PUT", f"/?token={token}", {}, "x", 405),
            ("unknown file", "GET", f"/secret?token={token}", {}, None, 404),
            ("not JSON", "POST", "/api/call", {"X-Velt-Token": token}, "{", 400),
        ]
        for what, method, path, headers, body, status in cases:
            with self.subTest(what):
                got, reply_headers, _ = self.request(method, path, headers, body)
                self.assertEqual(got, status)
                self.assertNotIn("Access-Control-Allow-Origin", reply_headers)
                if got in (200, 403):
                    self.assertIn("script-src 'self'", reply_headers.get("Content-Security-Policy", ""))
                    self.assertEqual(reply_headers.get("X-Frame-Options"), "DENY")
        # None of the refused actions changed the TV; one from the console's own page does.
        self.assertEqual(self.host.observe("settings")[BACKLIGHT], 14)
        own_page = {"X-Velt-Token": token, "Origin": own, "Sec-Fetch-Site": "same-origin"}
        self.assertEqual(self.request("POST", "/api/platform", own_page, merge(9))[0], 200)
        self.assertEqual(self.host.observe("settings")[BACKLIGHT], 9)

    def test_a_port_taken_stops_the_host_at_start(self):
        with tempfile.TemporaryDirectory(prefix="velt-console-") as folder:
            second = subprocess.run([HOST, "--console", str(self.host.port), "--profile", rooted_profile(folder),
                                     "--log", os.path.join(folder, "tv.log")],
                                    stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=BOUND)
        self.assertEqual(second.returncode, 1, second.stderr)
        self.assertIn(f"cannot listen on 127.0.0.1:{self.host.port}", second.stderr)

    def test_event_streams_are_bounded(self):
        path = f"/events?token={self.host.token}"
        streams = []
        for _ in range(8):
            connection = http.client.HTTPConnection("127.0.0.1", self.host.port, timeout=BOUND)
            connection.request("GET", path, headers={"Host": self.host.hostport})
            response = connection.getresponse()
            self.assertEqual(response.status, 200)
            self.assertTrue(response.readline().startswith(b"data: {"))  # the snapshot
            streams.append(connection)
        self.assertEqual(self.request("GET", path)[0], 503)
        streams.pop().close()
        # The stream whose page left is found and its place given to the next page.
        end = time.monotonic() + BOUND
        status = 503
        while status == 503 and time.monotonic() < end:
            time.sleep(0.1)
            connection = http.client.HTTPConnection("127.0.0.1", self.host.port, timeout=BOUND)
            connection.request("GET", path, headers={"Host": self.host.hostport})
            status = connection.getresponse().status
            connection.close()
        self.assertEqual(status, 200)
        for connection in streams:
            connection.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
