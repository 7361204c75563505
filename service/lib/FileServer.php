<?php
// GET and HEAD of the library's archives and preview sounds, with
// Content-Length and single byte ranges, so downloads can resume and
// previews can seek.

declare(strict_types=1);

namespace Vantorel\Service;

final class FileServer
{
    private const TYPES = ['zip' => 'application/zip', 'mp3' => 'audio/mpeg', 'mp4' => 'video/mp4', 'jpg' => 'image/jpeg'];
    private const CHUNK = 65536;

    /** Serves FILE (already resolved from a checked name) for METHOD. */
    public static function send(string $file, string $method, ?string $range): void
    {
        $size = is_file($file) ? filesize($file) : false;
        if ($size === false) {
            throw new HttpError(404, 'Not found');
        }
        [$first, $last] = [0, $size - 1];
        $status = 200;
        if ($range !== null && $range !== '') {
            $wanted = self::range($range, $size);
            if ($wanted === false) {
                throw new HttpError(416, 'Range not satisfiable', ["Content-Range: bytes */$size"]);
            }
            if ($wanted !== null) {
                [$first, $last] = $wanted;
                $status = 206;
                header("Content-Range: bytes $first-$last/$size");
            }
        }
        http_response_code($status);
        $extension = strtolower(pathinfo($file, PATHINFO_EXTENSION));
        header('Content-Type: ' . (self::TYPES[$extension] ?? 'application/octet-stream'));
        header('Accept-Ranges: bytes');
        header('Content-Length: ' . ($size === 0 ? 0 : $last - $first + 1));
        header('Last-Modified: ' . gmdate('D, d M Y H:i:s', (int)filemtime($file)) . ' GMT');
        if ($method === 'HEAD' || $size === 0) {
            return;
        }
        $handle = fopen($file, 'rb');
        if ($handle === false) {
            throw new HttpError(500, 'Cannot read the file');
        }
        try {
            fseek($handle, $first);
            $left = $last - $first + 1;
            while ($left > 0 && !feof($handle)) {
                $chunk = fread($handle, min(self::CHUNK, $left));
                if ($chunk === false || $chunk === '') {
                    break;
                }
                echo $chunk;
                $left -= strlen($chunk);
            }
        } finally {
            fclose($handle);
        }
    }

    /**
     * The byte range of a Range header for a file of SIZE bytes: [first, last];
     * null to send the whole file (a header we do not serve, such as several
     * ranges, which RFC 9110 lets a server ignore); false when unsatisfiable.
     */
    public static function range(string $header, int $size): array|false|null
    {
        if (!preg_match('/^\s*bytes\s*=\s*(\d*)\s*-\s*(\d*)\s*$/i', $header, $m) || ($m[1] === '' && $m[2] === '')) {
            return null;
        }
        if ($m[1] === '') {
            $suffix = (int)$m[2];
            if ($suffix === 0 || $size === 0) {
                return false;
            }
            return [max(0, $size - $suffix), $size - 1];
        }
        $first = (int)$m[1];
        $last = $m[2] === '' ? $size - 1 : min((int)$m[2], $size - 1);
        if ($first >= $size || $first > $last) {
            return false;
        }
        return [$first, $last];
    }
}
