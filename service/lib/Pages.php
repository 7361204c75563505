<?php
// The few web pages the program links to: help with signing in, the
// confirmation e-mail, the terms of service and where to get the program.
// Plain HTML made here, with no outside requests.

declare(strict_types=1);

namespace Vantorel\Service;

final class Pages
{
    private const PAGES = [
        '/support' => ['Vantorel support',
            'Problems signing in or uploading? Write to the people who run this service; '
            . 'your administrator can confirm your account or reset your password.'],
        '/resend' => ['Confirming your account',
            'This service sends no e-mail: an administrator confirms accounts '
            . '(vnadmin.php verify NAME). Ask the person who runs it to confirm yours.'],
        '/terms' => ['Terms of service',
            'Upload only photos and music you may share. Videos you publish can be seen by '
            . 'everyone unless you mark them private. The service may remove any video.'],
        '/download' => ['Download Vantorel',
            'The newest version of Vantorel is available from the people who run this service.'],
    ];

    public static function has(string $path): bool
    {
        return isset(self::PAGES[$path]);
    }

    public static function send(string $path, Config $config): void
    {
        [$title, $text] = self::PAGES[$path];
        if ($path === '/download') {
            $version = $config->string('update', 'version');
            if ($version !== '') {
                $text .= ' The current version is ' . $version . '.';
            }
        }
        $h = fn(string $s): string => htmlspecialchars($s, ENT_QUOTES | ENT_HTML5, 'UTF-8');
        header('Content-Type: text/html; charset=utf-8');
        header("Content-Security-Policy: default-src 'none'");
        echo "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>",
            $h($title), "</title></head>\n<body><h1>", $h($title), "</h1>\n<p>", $h($text),
            "</p></body></html>\n";
    }
}
