"""The preview window driven from outside through the accessibility
interface: its controls are found by name, Play plays and the time moves,
Pause stops it, and a slider move shows that frame paused."""

import sys
import time

import atspi_driver as atspi

program = sys.argv[1]
proc = atspi.start([program])
try:
    app = atspi.application("Vantorel")
    window = atspi.wait_for(lambda: atspi.find(app, "Preview", "dialog")
                            or atspi.find(app, "Preview", "frame"), what="the Preview window")
    play = atspi.find(window, "Play", "push button")
    pause = atspi.find(window, "Pause", "push button")
    slider = atspi.find(window, "Position", "slider")
    assert play and pause and slider, "controls not found by name"
    labels = atspi.find_all(window, "label")
    time_label = next(l for l in labels if "/" in atspi.text_of(l))
    assert atspi.text_of(time_label) == "0:00/0:10", atspi.text_of(time_label)
    assert atspi.showing(play) and not atspi.showing(pause)

    atspi.press(play)
    atspi.wait_for(lambda: atspi.showing(pause), what="the pause button")
    atspi.wait_for(lambda: atspi.text_of(time_label).startswith("0:01"), timeout=10,
                   what="one second of playing")
    atspi.press(pause)
    atspi.wait_for(lambda: atspi.showing(play), what="the play button")
    value = slider.queryValue()
    assert value.currentValue >= 20, value.currentValue
    value.currentValue = 100
    atspi.wait_for(lambda: atspi.text_of(time_label) == "0:05/0:10", what="the slider's time")
    print("preview window over AT-SPI: passed")
finally:
    proc.terminate()
    proc.wait(10)
