<?php
// Headers on every answer: no content sniffing, no scripts and no framing,
// and no addresses leak through the Referer.

declare(strict_types=1);

namespace Vantorel\Service;

final class SecurityHeaders
{
    public const HEADERS = [
        'X-Content-Type-Options' => 'nosniff',
        // The service's pages are plain HTML: their own stylesheet, posters, videos and sounds, never a script.
        'Content-Security-Policy' => "default-src 'none'; style-src 'self'; img-src 'self'; media-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'",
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
