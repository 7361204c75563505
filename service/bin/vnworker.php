<?php
// A transcoding worker of the reference service: converts each finished
// upload into the MP4 and poster its web page shows. Run as many as wanted,
// on any machines sharing the database and the videos folder.
//
//   php service/bin/vnworker.php [--data DIR] [--tmp DIR] [--once]
//
// --tmp: where FFmpeg writes before the result is moved into place (default
// DIR/tmp); --once: stop when the queue is empty. SIGTERM or SIGINT stops
// the worker at once; a job it was converting goes back to the queue.

declare(strict_types=1);

require dirname(__DIR__) . '/lib/autoload.php';

use Vantorel\Service\{Config, Database, TranscodeWorker, Transcoder};

umask(0077);
$options = getopt('', ['data:', 'tmp:', 'once', 'help']);
if (isset($options['help'])) {
    echo "Usage: php service/bin/vnworker.php [--data DIR] [--tmp DIR] [--once]\n";
    exit(0);
}
pcntl_async_signals(true);
foreach ([SIGTERM, SIGINT] as $signal) {
    pcntl_signal($signal, function () {
        Transcoder::$stopping = true;
    });
}
$log = function (string $line): void {
    fwrite(STDOUT, date('Y-m-d H:i:s') . " vnworker " . getmypid() . ": $line\n");
};
$once = isset($options['once']);
try {
    $config = Config::load($options['data'] ?? null);
    $temporary = $options['tmp'] ?? $config->path('tmp');
    foreach ([$temporary, $config->path(Transcoder::WEB_FOLDER)] as $folder) {
        if (!is_dir($folder) && !mkdir($folder, 0700, true) && !is_dir($folder)) {
            throw new RuntimeException("cannot create $folder");
        }
    }
} catch (Throwable $e) {
    fwrite(STDERR, "vnworker: {$e->getMessage()}\n");
    exit(1);
}
$log('started' . ($once ? ' (until the queue is empty)' : ''));
$done = 0;
while (!Transcoder::$stopping) {
    try {
        $db = new Database($config);
        $db->requireCurrent();
        $done += (new TranscodeWorker($db, $config, $temporary, $log))->run($once);
        break;
    } catch (Throwable $e) {
        // The database went away (a restart, the network): connect afresh in a while,
        // rather than take the web servers down with this worker.
        if ($once) {
            fwrite(STDERR, "vnworker: {$e->getMessage()}\n");
            exit(1);
        }
        $log("database error, trying again in 5 s: {$e->getMessage()}");
        $db = null;
        for ($waited = 0; $waited < 50 && !Transcoder::$stopping; $waited++) {
            usleep(100000);
        }
    }
}
$log("stopped after $done jobs");
