<?php
// Used by scripts/service before it starts nginx and PHP-FPM: clears what a
// killed earlier run left behind and writes both servers' configurations.
// Usage: php vnserver-config.php PORT (the data folder from VNCONNECT_DATA).

declare(strict_types=1);

require dirname(__DIR__) . '/lib/autoload.php';

use Vantorel\Service\{Config, Database, ServerConfig, UploadTarget};

try {
    $port = (int)($argv[1] ?? 0);
    if ($port <= 0 || $port > 65535) {
        throw new InvalidArgumentException('usage: vnserver-config.php PORT');
    }
    $config = Config::load();
    UploadTarget::cleanup(new Database($config), $config);
    $files = (new ServerConfig($config, $port, dirname(__DIR__)))->write();
    echo $files['nginx'], "\n", $files['fpm'], "\n";
} catch (Throwable $e) {
    fwrite(STDERR, "service: {$e->getMessage()}\n");
    exit(1);
}
