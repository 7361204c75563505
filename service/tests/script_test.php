<?php
// scripts/service as a user runs it: a fresh data folder is created and
// seeded, the address is printed, the library lists, and SIGTERM stops the
// server with every worker.

declare(strict_types=1);

test('scripts/service creates and seeds a fresh folder, serves it, and stops with all its workers on SIGTERM', function () {
    $folder = temporaryFolder('vnconnect-script');
    $port = freePort();
    $env = array_filter(getenv(), fn($name) => !str_starts_with($name, 'VNCONNECT_'), ARRAY_FILTER_USE_KEY);
    $log = "$folder/out.log";
    $process = proc_open([dirname(__DIR__, 2) . '/scripts/service', '--port', (string)$port, '--data', "$folder/data"],
        [0 => ['file', '/dev/null', 'r'], 1 => ['file', $log, 'w'], 2 => ['redirect', 1]], $pipes, null, $env);
    try {
        $deadline = microtime(true) + 60;
        while (@file_get_contents("http://127.0.0.1:$port/") === false) {
            check(microtime(true) < $deadline && proc_get_status($process)['running'], "the service did not start:\n" . file_get_contents($log));
            usleep(200000);
        }
        check(str_contains(file_get_contents($log), "http://127.0.0.1:$port/soap/vnconnect"), "address not printed:\n" . file_get_contents($log));
        $client = new SoapClient(null, ['location' => "http://127.0.0.1:$port/soap/vnconnect", 'uri' => 'urn:VnConnect']);
        $token = $client->__soapCall('Login', [new SoapParam('guest', 'user'), new SoapParam('qelmo', 'password')], ['soapaction' => 'urn:VnConnectAction']);
        $page = $client->__soapCall('MusicList', [new SoapParam($token, 'auth'), new SoapParam(0, 'searchCategory'),
            new SoapParam(0, 'startIndex'), new SoapParam(10, 'maxResults')], ['soapaction' => 'urn:VnConnectAction']);
        same(['Pulse', 'Slow Tide', 'Quick Step'], array_map(fn($t) => $t->songname, $page->results), 'seeded tracks');
        check(is_file("$folder/data/vnconnect.sqlite") && is_file("$folder/data/library/music/1.zip"), 'data folder not filled');

        // Its transcoding worker converts a shared video.
        [$status, $output] = runCommand(['php', dirname(__DIR__) . '/bin/vnadmin.php', '--data', "$folder/data", 'add-user',
            'maker@example.org', 'maker', '--verified'], ['VNADMIN_PASSWORD' => 'maker-pw',
            'VNCONNECT_DSN' => "sqlite:$folder/data/vnconnect.sqlite", 'VNCONNECT_CONFIG' => "$folder/data/config.ini"] + $env);
        same(0, $status, "add-user: $output");
        $soap = fn(string $operation, array $params) => $client->__soapCall($operation,
            array_map(fn($name, $value) => new SoapParam($value, $name), array_keys($params), $params), ['soapaction' => 'urn:VnConnectAction']);
        $token = $soap('Login', ['user' => 'maker', 'password' => 'maker-pw']);
        $posted = $soap('PostVideo', ['auth' => $token, 'video' => postVideoType('Made by the script\'s worker'), 'vidid' => '']);
        same(200, put($posted->url, sampleVideo('wmv'))[0], 'upload');
        $soap('FinishPostVideo', ['auth' => $token, 'vidid' => $posted->vidid]);
        $deadline = microtime(true) + 30;
        while (!str_contains((string)@file_get_contents("http://127.0.0.1:$port/v/{$posted->vidid}"), '<video')) {
            check(microtime(true) < $deadline, "the video was not converted:\n" . @file_get_contents("$folder/data/run/vnworker.log"));
            usleep(200000);
        }

        $pid = proc_get_status($process)['pid'];
        posix_kill($pid, SIGTERM);
        $deadline = microtime(true) + 20;
        while (($status = proc_get_status($process))['running']) {
            check(microtime(true) < $deadline, 'scripts/service still running after SIGTERM');
            usleep(100000);
        }
        same(0, $status['exitcode'], 'exit status after SIGTERM');
        same(false, @file_get_contents("http://127.0.0.1:$port/"), 'a worker still answers after the stop');
        [, $left] = runCommand(['pgrep', '-f', "$folder/data"]);
        same('', trim($left), 'server or worker processes left');
        check(str_contains(file_get_contents("$folder/data/run/vnworker.log"), 'stopped after 1 jobs'), 'the worker did not stop cleanly');
    } finally {
        $status = proc_get_status($process);
        if ($status['running']) {
            posix_kill($status['pid'], SIGTERM);
        }
        proc_close($process);
        removeTree($folder);
    }
});

test('scripts/service --dev serves with the built-in server, says it is for local work only, and stops', function () {
    $folder = temporaryFolder('vnconnect-script');
    $port = freePort();
    $env = array_filter(getenv(), fn($name) => !str_starts_with($name, 'VNCONNECT_'), ARRAY_FILTER_USE_KEY);
    $log = "$folder/out.log";
    $process = proc_open([dirname(__DIR__, 2) . '/scripts/service', '--dev', '--port', (string)$port, '--data', "$folder/data"],
        [0 => ['file', '/dev/null', 'r'], 1 => ['file', $log, 'w'], 2 => ['redirect', 1]], $pipes, null, $env);
    try {
        $deadline = microtime(true) + 60;
        while (@file_get_contents("http://127.0.0.1:$port/") === false) {
            check(microtime(true) < $deadline && proc_get_status($process)['running'], "the service did not start:\n" . file_get_contents($log));
            usleep(200000);
        }
        check(str_contains(file_get_contents($log), 'WARNING: --dev runs PHP\'s built-in web server'), "no warning:\n" . file_get_contents($log));
        posix_kill(proc_get_status($process)['pid'], SIGTERM);
        $deadline = microtime(true) + 20;
        while (proc_get_status($process)['running']) {
            check(microtime(true) < $deadline, 'scripts/service --dev still running after SIGTERM');
            usleep(100000);
        }
        same(false, @file_get_contents("http://127.0.0.1:$port/"), 'a worker still answers after the stop');
    } finally {
        $status = proc_get_status($process);
        if ($status['running']) {
            posix_kill($status['pid'], SIGTERM);
        }
        proc_close($process);
        removeTree($folder);
    }
});
