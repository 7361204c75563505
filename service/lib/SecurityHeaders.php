<?php
// Headers on every answer: no content sniffing, nothing of ours may run as a
// page or be framed, and no addresses leak through the Referer.

declare(strict_types=1);

namespace Vantorel\Service;

final class SecurityHeaders
{
    public const HEADERS = [
        'X-Content-Type-Options' => 'nosniff',
        'Content-Security-Policy' => "default-src 'none'; frame-ancestors 'none'",
        'Referrer-Policy' => 'no-referrer',
    ];

    /** Sends them from PHP unless the web server adds them itself (scripts/service's nginx does). */
    public static function send(): void
    {
        header_remove('X-Powered-By');
        if (!empty($_SERVER['VNCONNECT_SERVER_HEADERS'])) {
            return;
        }
        foreach (self::HEADERS as $name => $value) {
            header("$name: $value");
        }
    }
}
