<?php
// HTTP downloads of archives and previews: whole files, HEAD, byte ranges,
// and names that do not lead out of the library.

declare(strict_types=1);

test('archives and previews download whole with their length, and HEAD sends the headers alone', function () {
    foreach (['/library/music/1.zip', '/library/previews/1.mp3', '/library/templates/template-1.zip'] as $path) {
        $file = Env::$data . $path;
        [$status, $headers, $body] = http('GET', $path);
        same(200, $status, "GET $path");
        same((string)filesize($file), $headers['content-length'] ?? null, "Content-Length of $path");
        same('bytes', $headers['accept-ranges'] ?? null, "Accept-Ranges of $path");
        same(file_get_contents($file), $body, "bytes of $path");
        [$status, $headers, $body] = http('HEAD', $path);
        same(200, $status, "HEAD $path");
        same((string)filesize($file), $headers['content-length'] ?? null, "HEAD Content-Length of $path");
        same('', $body, "HEAD body of $path");
    }
    same('audio/mpeg', http('HEAD', '/library/previews/1.mp3')[1]['content-type'], 'preview type');
    same('application/zip', http('HEAD', '/library/music/1.zip')[1]['content-type'], 'archive type');
});

test('byte ranges: first, last, open-ended, clipped, and unsatisfiable requests', function () {
    $path = '/library/previews/1.mp3';
    $bytes = file_get_contents(Env::$data . $path);
    $size = strlen($bytes);
    // [Range header, status, first byte, last byte]
    $cases = [
        ['bytes=0-9', 206, 0, 9],
        ['bytes=100-', 206, 100, $size - 1],
        ['bytes=-5', 206, $size - 5, $size - 1],
        ['bytes=' . ($size - 1) . '-', 206, $size - 1, $size - 1],
        ['bytes=10-99999999', 206, 10, $size - 1],
        ['bytes=-99999999', 206, 0, $size - 1],
        ['bytes=' . $size . '-', 416, null, null],
        ['bytes=9-5', 416, null, null],
        ['bytes=-0', 416, null, null],
        ['bytes=0-1,5-6', 200, 0, $size - 1],
        ['items=0-5', 200, 0, $size - 1],
    ];
    foreach ($cases as [$range, $expected, $first, $last]) {
        [$status, $headers, $body] = http('GET', $path, ["Range: $range"]);
        same($expected, $status, "status for $range");
        if ($expected === 416) {
            same("bytes */$size", $headers['content-range'] ?? null, "Content-Range for $range");
            continue;
        }
        same(substr($bytes, $first, $last - $first + 1), $body, "bytes for $range");
        same((string)($last - $first + 1), $headers['content-length'] ?? null, "Content-Length for $range");
        if ($expected === 206) {
            same("bytes $first-$last/$size", $headers['content-range'] ?? null, "Content-Range for $range");
        }
    }
});

test('unknown files and names that try to leave the library are not found; other methods are refused', function () {
    foreach (['/library/music/999.zip', '/library/music/..%2F..%2Fvnconnect.sqlite', '/library/music/../../vnconnect.sqlite',
              '/library/previews/1.zip', '/library/music/1.zip.tmp', '/vnconnect.sqlite', '/config.ini', '/router.php',
              '/library/music/%31.zip', '/library/templates/1.zip'] as $path) {
        same(404, http('GET', $path)[0], "GET $path");
    }
    foreach (['POST', 'PUT', 'DELETE'] as $method) {
        same(405, http($method, '/library/music/1.zip', [], 'x')[0], "$method of an archive");
    }
});
