<?php
// The pages in a real browser: headless Chromium opens a shared video's page,
// the newest videos and the library (tests/browser/check_pages.py). Run on one
// engine only: what the browser sees does not depend on the database.

declare(strict_types=1);

if (Env::$engine === 'sqlite') {
    test('in Chromium the shared video plays at 640 wide with its poster, a preview plays, with no errors and no outside request', function () {
        drainQueue();
        $vidid = shareVideo('Seen in a browser', false, shareSample(), ['description' => 'A sample rendered for sharing', 'tags' => 'sample, browser']);
        runWorker();
        same('ready', video($vidid)['conversion'], 'conversion');
        $converting = shareVideo('Converting while watched');
        $shots = getenv('VNCONNECT_SCREENSHOTS') ?: sys_get_temp_dir() . '/vnconnect-screenshots';
        // Debian's Selenium is for Debian's Python.
        $python = is_executable('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
        $browser = proc_open([$python, __DIR__ . '/browser/check_pages.py', Env::$service->base, $vidid, $shots, $converting],
            [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['redirect', 1]], $pipes);
        $output = '';
        // The worker runs once the browser shows the converting page.
        while (($line = fgets($pipes[1])) !== false) {
            $output .= $line;
            if (trim($line) === 'converting page open') {
                runWorker();
                break;
            }
        }
        $output .= stream_get_contents($pipes[1]);
        fclose($pipes[1]);
        same(0, proc_close($browser), "the browser's checks:\n$output");
        foreach (['home', 'video', 'library'] as $name) {
            check(filesize("$shots/$name.png") > 1000, "screenshot $name.png");
        }
    });
}
