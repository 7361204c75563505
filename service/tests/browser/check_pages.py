#!/usr/bin/python3
"""Opens the service's pages in headless Chromium and checks what a viewer
sees: the video plays at its size, its poster loads, the library's previews
play, nothing is logged as an error and no request leaves the service.

    check_pages.py BASE_URL VIDID SCREENSHOT_DIR [CONVERTING_VIDID]

With CONVERTING_VIDID, that video's page is opened first, while it is still
converting: the script prints "converting page open" and waits for the page
to reload itself into the player once the caller has run a worker.

Chromium and ChromeDriver are found on PATH, or named by VNCONNECT_CHROMIUM
and VNCONNECT_CHROMEDRIVER. Prints one line per check; exit status 1 when
one fails.
"""

import json
import os
import shutil
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

failures = []


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(driver, script, seconds, *args):
    """The value of SCRIPT once truthy, or its last value after SECONDS."""
    deadline = time.monotonic() + seconds
    while True:
        value = driver.execute_script(script, *args)
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = os.environ.get("VNCONNECT_CHROMIUM") or shutil.which("chromium") or "chromium"
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--autoplay-policy=no-user-gesture-required", "--window-size=1280,900",
                 "--hide-scrollbars", f"--user-data-dir={profile}"):
        options.add_argument(flag)
    # Chromium refuses to start as root with its sandbox; users are never root.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver_path = os.environ.get("VNCONNECT_CHROMEDRIVER") or shutil.which("chromedriver") or "chromedriver"
    return webdriver.Chrome(service=Service(executable_path=driver_path), options=options)


def main():
    base, vidid, shots = sys.argv[1].rstrip("/"), sys.argv[2], sys.argv[3]
    os.makedirs(shots, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="vnconnect-chromium-")
    driver = browser(profile)
    requests, errors = [], []

    def collect():
        for entry in driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                requests.append(message["params"]["request"]["url"])
        errors.extend(e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE")

    try:
        if len(sys.argv) > 4:
            driver.get(f"{base}/v/{sys.argv[4]}")
            check("Converting" in driver.find_element(By.TAG_NAME, "main").text, "a converting video's page says so")
            print("converting page open", flush=True)
            deadline = time.monotonic() + 30
            while not driver.find_elements(By.TAG_NAME, "video") and time.monotonic() < deadline:
                time.sleep(0.2)
            check(bool(driver.find_elements(By.TAG_NAME, "video")), "the converting page reloads itself into the player")
            collect()

        driver.get(base + "/")
        posters = wait_for(driver, """
            const images = [...document.querySelectorAll('.grid img')];
            return images.length && images.every(i => i.complete) ? images.map(i => i.naturalWidth) : null;""", 10)
        check(bool(posters) and all(w > 0 for w in posters), f"/ shows its posters (widths {posters})")
        driver.save_screenshot(os.path.join(shots, "home.png"))
        collect()

        driver.get(f"{base}/v/{vidid}")
        video = driver.find_element(By.TAG_NAME, "video")
        poster = wait_for(driver, """
            const image = new Image();
            image.src = arguments[0].poster;
            return image.decode().then(() => image.naturalWidth, () => -1);""", 10, video)
        check(poster == 640, f"the poster loads (width {poster})")
        loaded = wait_for(driver, "return arguments[0].readyState >= 1 ? arguments[0].videoWidth : 0;", 10, video)
        check(loaded == 640, f"the video's metadata loads (videoWidth {loaded})")
        # The poster as a viewer first sees it.
        driver.save_screenshot(os.path.join(shots, "video.png"))
        driver.execute_script("arguments[0].muted = true; arguments[0].play();", video)
        played = wait_for(driver, "return arguments[0].currentTime > 1 ? arguments[0].currentTime : 0;", 15, video)
        state = driver.execute_script("const v = arguments[0]; return [v.currentTime, v.error && v.error.message, v.paused];", video)
        check(bool(played), f"the video plays past 1 s (currentTime, error, paused: {state})")
        collect()

        driver.get(base + "/library")
        text = driver.find_element(By.TAG_NAME, "main").text
        for track in ("Pulse", "Slow Tide", "Quick Step"):
            check(track in text, f"/library lists {track}")
        audio = driver.find_element(By.TAG_NAME, "audio")
        driver.execute_script("arguments[0].play();", audio)
        heard = wait_for(driver, "return arguments[0].currentTime > 0.5 ? arguments[0].currentTime : 0;", 10, audio)
        check(bool(heard), f"a preview plays (currentTime {heard})")
        driver.execute_script("arguments[0].pause(); arguments[0].currentTime = 0;", audio)
        driver.save_screenshot(os.path.join(shots, "library.png"))
        collect()
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)

    check(errors == [], f"no console errors {errors}")
    # chrome:// and data: addresses are the browser's own (its start page, the
    # media controls' icons) and go nowhere; every other request must be ours.
    network = [url for url in requests if not url.startswith(("chrome://", "data:"))]
    outside = [url for url in network if not (url == base or url.startswith(base + "/"))]
    check(network != [] and outside == [],
          f"no request leaves {base} ({len(network)} requests to it; outside: {outside})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
