<?php
// Posting videos: the details PostVideo checks, replacing only one's own
// video, and the one-time PUT address with its size and type checks.

declare(strict_types=1);

/** A small real video made by FFmpeg: "wmv" (ASF) or "mp4". */
function sampleVideo(string $kind): string
{
    static $made = [];
    if (!isset($made[$kind])) {
        $file = sys_get_temp_dir() . '/vnconnect-sample-' . bin2hex(random_bytes(4)) . ".$kind";
        $codec = $kind === 'wmv' ? ['-c:v', 'wmv2', '-f', 'asf'] : ['-c:v', 'mpeg4', '-f', 'mp4'];
        [$status, $output] = runCommand(['ffmpeg', '-nostdin', '-v', 'error', '-f', 'lavfi', '-i', 'testsrc=d=0.5:s=64x48:r=10',
            ...$codec, $file]);
        check($status === 0, "ffmpeg could not make a $kind video: $output");
        $made[$kind] = file_get_contents($file);
        unlink($file);
    }
    return $made[$kind];
}

function audioOnlyMp4(): string
{
    $file = sys_get_temp_dir() . '/vnconnect-audio-' . bin2hex(random_bytes(4)) . '.mp4';
    [$status, $output] = runCommand(['ffmpeg', '-nostdin', '-v', 'error', '-f', 'lavfi', '-i', 'sine=d=0.3', '-c:a', 'aac', $file]);
    check($status === 0, "ffmpeg could not make a sound-only MP4: $output");
    $bytes = file_get_contents($file);
    unlink($file);
    return $bytes;
}

function put(string $url, string $bytes, array $headers = []): array
{
    return http('PUT', $url, ['Content-Type: application/octet-stream', ...$headers], $bytes);
}

function postVideo(string $token, string $title, string $vidid = '', int $category = 0): stdClass
{
    return call('PostVideo', ['auth' => $token, 'video' => postVideoType($title, $category), 'vidid' => $vidid]);
}

function storedVideo(string $vidid): array
{
    return Env::$db->one('SELECT * FROM videos WHERE vidid = ?', [$vidid]);
}

function videoFiles(): array
{
    $files = glob(Env::$data . '/videos/*') ?: [];
    sort($files);
    return $files;
}

test('a verified account posts, uploads byte for byte under a name the service makes, and finishes', function () {
    [, , $token] = newAccount(true);
    $posted = postVideo($token, 'My first video', '', 3);
    check(preg_match('#^' . preg_quote(Env::$service->base, '#') . '/upload/[0-9a-f]{64}$#', $posted->url) === 1, "upload url {$posted->url}");
    check(preg_match('/^[0-9a-f]{32}$/', $posted->vidid) === 1, "vidid {$posted->vidid}");
    faultSays('has not been received', fn() => call('FinishPostVideo', ['auth' => $token, 'vidid' => $posted->vidid]), 'finish before the upload');

    $bytes = sampleVideo('wmv');
    [$status, , $body] = put($posted->url, $bytes, ['Content-Disposition: attachment; filename="../../evil.wmv"']);
    same(200, $status, "PUT: $body");
    $row = storedVideo($posted->vidid);
    check(preg_match("/^{$posted->vidid}-[0-9a-f]{8}\\.wmv\$/", $row['file_name']) === 1, "stored as {$row['file_name']}");
    same($bytes, file_get_contents(Env::$data . '/videos/' . $row['file_name']), 'stored bytes');
    same(strlen($bytes), (int)$row['file_size'], 'stored size');
    same('Humor', $row['category_name'], 'category by list position 3');
    same(false, file_exists(Env::$data . '/evil.wmv') || file_exists(dirname(Env::$data) . '/evil.wmv'), 'client file name used');

    same(true, call('FinishPostVideo', ['auth' => $token, 'vidid' => $posted->vidid]), 'FinishPostVideo');
    same('published', storedVideo($posted->vidid)['status'], 'status after finishing');
});

test('an address takes one upload: a second PUT, an unknown or malformed address and an expired one are refused', function () {
    [, , $token] = newAccount(true);
    $posted = postVideo($token, 'Once');
    same(200, put($posted->url, sampleVideo('mp4'))[0], 'first PUT');
    $files = videoFiles();
    $cases = [
        [$posted->url, 410, 'used address'],
        [Env::$service->base . '/upload/' . str_repeat('0', 64), 404, 'unknown address'],
        [Env::$service->base . '/upload/not-a-token', 404, 'malformed address'],
        [Env::$service->base . '/upload/', 404, 'empty address'],
    ];
    foreach ($cases as [$url, $expected, $what]) {
        same($expected, put($url, sampleVideo('wmv'))[0], $what);
    }
    $late = postVideo($token, 'Late');
    Env::$db->run('UPDATE uploads SET expires_at = ? WHERE token_hash = ?', [time() - 1, hash('sha256', basename($late->url))]);
    same(410, put($late->url, sampleVideo('wmv'))[0], 'expired address');
    same($files, videoFiles(), 'files written by refused uploads');
    same(405, http('GET', $posted->url)[0], 'GET of an upload address');
});

test('path-like upload addresses cannot write outside the upload folder', function () {
    $outside = dirname(Env::$data);
    $before = [scandir($outside), scandir(Env::$data), videoFiles()];
    foreach (['/upload/..%2F..%2Fescape.wmv', '/upload/%2e%2e%2fescape.wmv', '/upload/../escape.wmv',
              '/upload/..%5C..%5Cescape.wmv', '/upload/' . str_repeat('a', 62) . '%2F..', '/upload/x/../../escape.wmv'] as $path) {
        $status = put(Env::$service->base . $path, sampleVideo('wmv'))[0];
        check(in_array($status, [400, 404, 405, 413], true), "PUT $path answered $status");
    }
    same($before, [scandir($outside), scandir(Env::$data), videoFiles()], 'files after path-like uploads');
});

test('an upload that is too large or not a video is refused and the address stays usable', function () {
    [, , $token] = newAccount(true);
    $posted = postVideo($token, 'Checked');
    $files = videoFiles();
    $cases = [
        ['This is a text file, not a video.', 415],
        ["\x89PNG\r\n\x1a\n" . str_repeat("\0", 64), 415],
        ['', 400],
        // ASF's header object GUID with one byte changed.
        ["\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6D" . str_repeat("\0", 64), 415],
        // Junk that merely starts like an ASF or MP4 file, and an MP4 that holds sound only.
        ["\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C" . random_bytes(4000), 415],
        ["\0\0\0\x18ftypmp42\0\0\0\0mp42isom" . random_bytes(4000), 415],
        [substr(sampleVideo('mp4'), 0, 40) . random_bytes(4000), 415],
        [audioOnlyMp4(), 415],
    ];
    foreach ($cases as [$bytes, $expected]) {
        same($expected, put($posted->url, $bytes)[0], 'PUT of ' . json_encode(substr($bytes, 0, 12)));
    }
    writeConfig(['service' => ['max_upload_bytes' => 1000]]);
    try {
        same(413, put($posted->url, sampleVideo('wmv'))[0], 'PUT over the size limit');
    } finally {
        writeConfig([]);
    }
    same($files, videoFiles(), 'files left by refused uploads');
    same(200, put($posted->url, sampleVideo('wmv'))[0], 'PUT after the refusals');
});

test('replacing: the owner re-posts under the same vidid and the new file replaces the old one', function () {
    [, , $token] = newAccount(true);
    $first = postVideo($token, 'Version one');
    same(200, put($first->url, sampleVideo('wmv'))[0], 'first upload');
    $oldFile = storedVideo($first->vidid)['file_name'];

    $second = postVideo($token, 'Version two', $first->vidid, 1);
    same($first->vidid, $second->vidid, 'vidid of the replacement');
    check($second->url !== $first->url, 'the replacement reuses the upload address');
    same('Version two', storedVideo($first->vidid)['title'], 'title after re-posting');
    check(is_file(Env::$data . "/videos/$oldFile"), 'old file gone before the new one arrived');

    same(200, put($second->url, sampleVideo('mp4'))[0], 'replacement upload');
    $row = storedVideo($first->vidid);
    check(str_ends_with($row['file_name'], '.mp4'), "replacement stored as {$row['file_name']}");
    same(sampleVideo('mp4'), file_get_contents(Env::$data . '/videos/' . $row['file_name']), 'replacement bytes');
    clearstatcache();
    same(false, is_file(Env::$data . "/videos/$oldFile"), 'old file kept after the replacement');
    same(1, (int)Env::$db->value('SELECT COUNT(*) FROM videos WHERE vidid = ?', [$first->vidid]), 'rows of the video');
});

test('PostVideo refuses other users\' videos, unknown ids, unverified accounts and bad details', function () {
    [, , $owner] = newAccount(true);
    [, , $other] = newAccount(true);
    [, , $unverified] = newAccount(false);
    $video = postVideo($owner, 'Mine');
    $titleBefore = storedVideo($video->vidid)['title'];
    faultSays('belongs to another account', fn() => postVideo($other, 'Taken over', $video->vidid), 'replacing another user\'s video');
    faultSays('no video with this identifier', fn() => postVideo($other, 'Unknown', 'ffffffffffffffff'), 'replacing an unknown video');
    faultSays('You have no video', fn() => call('FinishPostVideo', ['auth' => $other, 'vidid' => $video->vidid]), 'finishing another user\'s video');
    faultSays('not verified', fn() => postVideo($unverified, 'Unverified'), 'unverified account');
    faultSays('guest account cannot upload', fn() => postVideo(guestToken(), 'Guest'), 'guest account');
    writeConfig(['service' => ['require_verified_upload' => 0]]);
    try {
        same(32, strlen(postVideo($unverified, 'Allowed unverified')->vidid), 'unverified account when the setting allows it');
        faultSays('guest account cannot upload', fn() => postVideo(guestToken(), 'Guest'), 'guest account when unverified ones may upload');
    } finally {
        writeConfig([]);
    }
    faultSays('needs a title', fn() => postVideo($owner, '   '), 'blank title');
    faultSays('no video category at position', fn() => postVideo($owner, 'Far', '', 99), 'category position past the list');
    faultSays('no video category at position', fn() => postVideo($owner, 'Negative', '', -1), 'negative category position');
    $two = new SoapVar((object)[
        'title' => 'Two', 'description' => '', 'tags' => '',
        'categories' => new SoapVar([new SoapVar(0, XSD_INT), new SoapVar(1, XSD_INT)], SOAP_ENC_ARRAY, 'CategoryArrayType', 'urn:VnConnect'),
        'privateFlag' => false, 'musicId' => 1,
    ], SOAP_ENC_OBJECT, 'PostVideoType', 'urn:VnConnect');
    faultSays('exactly one category', fn() => call('PostVideo', ['auth' => $owner, 'video' => $two, 'vidid' => '']), 'two categories');
    same($titleBefore, storedVideo($video->vidid)['title'], 'title after refused replacements');
});

test('the admin command lists users and videos', function () {
    [$name, , $token] = newAccount(true);
    $posted = postVideo($token, 'Listed video');
    [$status, $users] = vnadmin(['list-users']);
    same(0, $status, 'list-users');
    check(str_contains($users, $name), "list-users lacks $name");
    [$status, $videos] = vnadmin(['list-videos']);
    same(0, $status, 'list-videos');
    check(str_contains($videos, $posted->vidid) && str_contains($videos, 'Listed video'), "list-videos lacks the video:\n$videos");
});

test('two replacement uploads of one video at once leave exactly one file, the recorded one', function () {
    [, , $token] = newAccount(true);
    $first = postVideo($token, 'Raced');
    same(200, put($first->url, sampleVideo('wmv'))[0], 'first upload');
    for ($round = 0; $round < 3; $round++) {
        $urls = [postVideo($token, 'Raced', $first->vidid)->url, postVideo($token, 'Raced', $first->vidid)->url];
        // Both at once, each on its own connection.
        $sockets = [];
        foreach ($urls as $i => $url) {
            $body = $i ? sampleVideo('mp4') : sampleVideo('wmv');
            $socket = stream_socket_client('tcp://127.0.0.1:' . Env::$service->port);
            fwrite($socket, 'PUT ' . parse_url($url, PHP_URL_PATH) . " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                . 'Content-Length: ' . strlen($body) . "\r\n\r\n" . $body);
            $sockets[] = $socket;
        }
        foreach ($sockets as $socket) {
            check(str_starts_with((string)fgets($socket), 'HTTP/1.1 200'), "a racing upload in round $round failed");
            fclose($socket);
        }
        $recorded = storedVideo($first->vidid)['file_name'];
        $mine = array_values(array_filter(videoFiles(), fn($f) => str_starts_with(basename($f), $first->vidid)));
        same([Env::$data . "/videos/$recorded"], $mine, "files of the video after round $round");
    }
});

test('addresses handed out are built from base_url, never from the Host header', function () {
    [, , $token] = newAccount(true);
    $headers = ['Content-Type: text/xml', 'SOAPAction: "urn:VnConnectAction"', 'Host: evil.example'];
    $envelope = '<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>'
        . "<NS1:MusicList xmlns:NS1=\"urn:VnConnect\"><auth>$token</auth><searchCategory>0</searchCategory><startIndex>0</startIndex>"
        . '<maxResults>1</maxResults></NS1:MusicList></SOAP-ENV:Body></SOAP-ENV:Envelope>';
    foreach (['' => Env::$service->base, 'https://videos.example.org/vn' => 'https://videos.example.org/vn'] as $setting => $expected) {
        writeConfig(['service' => ['base_url' => $setting]]);
        try {
            [, , $list] = http('POST', Vantorel\Service\Contract::PATH, $headers, $envelope);
            check(str_contains($list, "<url xsi:type=\"xsd:string\">$expected/library/music/"), "MusicList with base_url \"$setting\":\n$list");
            [, , $wsdl] = http('GET', Vantorel\Service\Contract::PATH . '?wsdl', ['Host: evil.example']);
            check(str_contains($wsdl, "location=\"$expected/soap/vnconnect\""), "WSDL with base_url \"$setting\"");
            check(!str_contains($list . $wsdl, 'evil.example'), 'the Host header in an address');
            check(str_starts_with(postVideo($token, 'Addressed')->url, "$expected/upload/"), "upload address with base_url \"$setting\"");
        } finally {
            writeConfig([]);
        }
    }
});
