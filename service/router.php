<?php
// Front controller of the reference service: every request comes here, both
// under `php -S 127.0.0.1:PORT service/router.php` and behind any web server
// that sends all paths to this file.

declare(strict_types=1);

require __DIR__ . '/lib/autoload.php';

umask(0077);

(new Vantorel\Service\Router())->handle();
