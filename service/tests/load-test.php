<?php
// A benchmark, not a test: N clients at once for a while, each repeating a
// mix of what the program does (sign in, list music, download a track's
// archive, post and upload a small video), against the service started the
// way scripts/service starts it (or with --dev, PHP's built-in server).
// Prints requests per second, the median and 99th percentile time and the
// errors per number of clients.
//
//   php service/tests/load-test.php [--dev] [--seconds S] [--clients 20,50,100] [--engine sqlite|pgsql]

declare(strict_types=1);

require dirname(__DIR__) . '/lib/autoload.php';
require __DIR__ . '/support/Harness.php';
require __DIR__ . '/support/Processes.php';
require __DIR__ . '/support/Client.php';

$options = getopt('', ['dev', 'seconds:', 'clients:', 'engine:']);
$dev = isset($options['dev']);
$seconds = (float)($options['seconds'] ?? 20);
$levels = array_map('intval', explode(',', $options['clients'] ?? '20,50,100'));
$engine = $options['engine'] ?? 'sqlite';

$work = temporaryFolder('vnconnect-load');
$postgres = null;
$parent = getmypid();
register_shutdown_function(function () use ($work, &$postgres, $parent) {
    if (getmypid() !== $parent) {
        return;
    }
    Env::$service = null;
    $postgres = null;
    gc_collect_cycles();
    removeTree($work);
});
Env::$data = "$work/data";
mkdir(Env::$data);
Env::$serverEnv = ['VNCONNECT_DATA' => Env::$data];
if ($engine === 'pgsql') {
    mkdir("$work/pg");
    $postgres = new PostgresServer("$work/pg");
    Env::$serverEnv += ['VNCONNECT_DSN' => $postgres->dsn(), 'VNCONNECT_DB_USER' => 'vnconnect', 'VNCONNECT_DB_PASSWORD' => $postgres->password];
}
// Every client comes from 127.0.0.1: the limits per address would measure themselves.
Env::$baseConfig = ['service' => ['connections_per_client' => 1000, 'registrations_per_hour' => 1000000,
    'stats_per_hour' => 1000000, 'login_address_free_failures' => 1000000]];
writeConfig([]);
foreach ([['init'], ['seed']] as $command) {
    [$status, $output] = vnadmin($command);
    if ($status !== 0) {
        fwrite(STDERR, "vnadmin failed: $output\n");
        exit(1);
    }
}
touch(Env::$data . '/.seeded');
$accounts = max($levels);
for ($i = 0; $i < $accounts; $i++) {
    [$status, $output] = runCommand(['php', dirname(__DIR__) . '/bin/vnadmin.php', 'add-user', "load$i@example.org", "load$i", '--verified'],
        Env::$serverEnv + ['VNADMIN_PASSWORD' => "password-$i"]);
    if ($status !== 0) {
        fwrite(STDERR, "add-user failed: $output\n");
        exit(1);
    }
}
Env::$service = new ServiceProcess(Env::$data, Env::$serverEnv, "$work/service.log", $dev ? ['--dev'] : []);
$video = (function () use ($work) {
    runCommand(['ffmpeg', '-nostdin', '-v', 'error', '-f', 'lavfi', '-i', 'testsrc=d=2:s=320x240:r=25', '-c:v', 'wmv2', '-f', 'asf', "$work/v.wmv"]);
    return file_get_contents("$work/v.wmv");
})();

/** One timed step: [operation, seconds, ok]. */
function timed(string $operation, callable $fn): array
{
    $started = microtime(true);
    try {
        $ok = (bool)$fn();
    } catch (Throwable) {
        $ok = false;
    }
    return [$operation, microtime(true) - $started, $ok];
}

function client(int $n, float $until, string $video, string $out): void
{
    $results = fopen($out, 'w');
    $soap = soapClient();
    $token = null;
    for ($round = 0; microtime(true) < $until; $round++) {
        $steps = [];
        if ($round % 5 === 0 || $token === null) {
            $steps[] = timed('Login', function () use (&$token, $n, $soap) {
                return $token = call('Login', ['user' => "load$n", 'password' => "password-$n"], $soap);
            });
        }
        for ($i = 0; $i < 3; $i++) {
            $steps[] = timed('MusicList', fn() => call('MusicList', ['auth' => (string)$token, 'searchCategory' => 0,
                'startIndex' => 0, 'maxResults' => 50], $soap)->totalResults > 0);
        }
        for ($i = 0; $i < 2; $i++) {
            $steps[] = timed('download', fn() => http('GET', '/library/music/' . (1 + ($round + $i) % 3) . '.zip')[0] === 200);
        }
        if ($round % 3 === 0) {
            $posted = null;
            $steps[] = timed('PostVideo', function () use (&$posted, $token, $soap) {
                return $posted = call('PostVideo', ['auth' => (string)$token, 'video' => postVideoType('Load'), 'vidid' => ''], $soap);
            });
            if ($posted !== null) {
                $steps[] = timed('upload', fn() => http('PUT', $posted->url, ['Content-Type: application/octet-stream'], $video)[0] === 200);
                $steps[] = timed('FinishPostVideo', fn() => call('FinishPostVideo', ['auth' => (string)$token, 'vidid' => $posted->vidid], $soap));
            }
        }
        foreach ($steps as [$operation, $time, $ok]) {
            fwrite($results, sprintf("%s %.6f %d\n", $operation, $time, $ok ? 1 : 0));
        }
    }
    fclose($results);
}

function percentile(array $sorted, float $p): float
{
    return $sorted === [] ? 0.0 : $sorted[min(count($sorted) - 1, (int)floor($p * count($sorted)))];
}

printf("%s, %s, %.0f s per level\n", $dev ? 'PHP built-in server (--dev)' : 'nginx + PHP-FPM', $engine, $seconds);
printf("%8s %10s %9s %9s %8s\n", 'clients', 'requests/s', 'p50 ms', 'p99 ms', 'errors');
foreach ($levels as $clients) {
    $until = microtime(true) + $seconds;
    $children = [];
    for ($n = 0; $n < $clients; $n++) {
        $pid = pcntl_fork();
        if ($pid === 0) {
            client($n, $until, $video, "$work/results-$clients-$n");
            exit(0);
        }
        $children[] = $pid;
    }
    $started = microtime(true);
    foreach ($children as $pid) {
        pcntl_waitpid($pid, $status);
    }
    $elapsed = microtime(true) - $started;
    $times = [];
    $errors = 0;
    for ($n = 0; $n < $clients; $n++) {
        foreach (file("$work/results-$clients-$n", FILE_IGNORE_NEW_LINES) ?: [] as $line) {
            [, $time, $ok] = explode(' ', $line);
            $times[] = (float)$time;
            $errors += $ok === '1' ? 0 : 1;
        }
    }
    sort($times);
    printf("%8d %10.1f %9.1f %9.1f %8d\n", $clients, count($times) / $elapsed, percentile($times, 0.5) * 1000,
        percentile($times, 0.99) * 1000, $errors);
}
