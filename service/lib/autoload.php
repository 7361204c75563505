<?php
// Loads the service's classes from lib/, one class per file.

declare(strict_types=1);

require_once __DIR__ . '/Faults.php';

spl_autoload_register(function (string $class): void {
    $prefix = 'Vantorel\\Service\\';
    if (str_starts_with($class, $prefix)) {
        $file = __DIR__ . '/' . substr($class, strlen($prefix)) . '.php';
        if (is_file($file)) {
            require $file;
        }
    }
});
