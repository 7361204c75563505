<?php
// Runs the service tests on one database engine: `php run-tests.php sqlite`
// or `php run-tests.php pgsql` (a PostgreSQL server started for the run), with
// an optional name filter. Each run has a fresh data folder, seeds the
// library with the admin command and starts the service on a free port.

declare(strict_types=1);

require dirname(__DIR__) . '/lib/autoload.php';
require __DIR__ . '/support/Harness.php';
require __DIR__ . '/support/Processes.php';
require __DIR__ . '/support/Client.php';

use Vantorel\Service\{Config, Database};

$engine = $argv[1] ?? 'sqlite';
$filter = $argv[2] ?? '';
if (!in_array($engine, ['sqlite', 'pgsql'], true)) {
    fwrite(STDERR, "usage: php run-tests.php sqlite|pgsql [NAME-FILTER]\n");
    exit(2);
}

$work = temporaryFolder('vnconnect-test');
$postgres = null;
$failed = 1;
// Even a fatal error in a test stops the servers and removes the folder.
register_shutdown_function(function () use ($work, &$postgres) {
    Env::$service = null;
    Env::$db = null;
    $postgres = null;
    gc_collect_cycles();
    removeTree($work);
});
try {
    Env::$engine = $engine;
    Env::$data = "$work/data";
    mkdir(Env::$data);
    Env::$serverEnv = ['VNCONNECT_DATA' => Env::$data];
    if ($engine === 'pgsql') {
        mkdir("$work/pg");
        $postgres = new PostgresServer("$work/pg");
        Env::$serverEnv += ['VNCONNECT_DSN' => $postgres->dsn(), 'VNCONNECT_DB_USER' => 'vnconnect',
            'VNCONNECT_DB_PASSWORD' => $postgres->password];
    }
    foreach (Env::$serverEnv as $name => $value) {
        putenv("$name=$value");
    }
    foreach ([['init'], ['seed']] as $command) {
        [$status, $output] = vnadmin($command);
        if ($status !== 0) {
            throw new RuntimeException('vnadmin ' . $command[0] . " failed:\n$output");
        }
    }
    touch(Env::$data . '/.seeded');
    // Every test runs from 127.0.0.1: the limits per address are for the tests that try them.
    Env::$baseConfig = ['service' => ['registrations_per_hour' => 1000000, 'stats_per_hour' => 1000000,
        'login_address_free_failures' => 1000000]];
    writeConfig([]);
    Env::$db = new Database(Config::load(Env::$data));
    // The tests run their own transcoding workers, so that they know who took which job.
    Env::$service = new ServiceProcess(Env::$data, Env::$serverEnv, "$work/service.log", ["--workers", "0"]);
    echo "service tests on $engine at ", Env::$service->base, "\n";
    foreach (glob(__DIR__ . '/*_test.php') as $file) {
        require $file;
    }
    $failed = Harness::run($filter);
    if ($failed > 0) {
        $lines = preg_grep('/ (Accepted|Closing)$/', explode("\n", Env::$service->log()), PREG_GREP_INVERT);
        echo "--- service log (last lines)\n", implode("\n", array_slice($lines, -40)), "\n";
    }
} catch (Throwable $e) {
    echo "service tests could not run: {$e->getMessage()}\n0 passed, 1 failed\n";
}
exit($failed > 0 ? 1 : 0);
