<?php
// The service under the web server that scripts/service makes (nginx and
// PHP-FPM): requests that once stopped it, bodies refused while they
// arrive, many idle connections, killed workers and a killed service, and
// the headers on every answer.

declare(strict_types=1);

use Vantorel\Service\Contract;

/** Opens a raw connection to the service. */
function connectRaw(float $timeout = 10)
{
    $socket = stream_socket_client('tcp://127.0.0.1:' . Env::$service->port, $errno, $error, $timeout);
    if ($socket === false) {
        throw new TestFailure("cannot connect: $error");
    }
    stream_set_timeout($socket, (int)ceil($timeout));
    return $socket;
}

/** Reads an answer's status line and headers from SOCKET; returns [status, head]. */
function readHead($socket): array
{
    $head = '';
    while (!str_contains($head, "\r\n\r\n") && ($line = fgets($socket)) !== false) {
        $head .= $line;
    }
    return [preg_match('#^HTTP/1\.\d (\d{3})#', $head, $m) ? (int)$m[1] : 0, $head];
}

/** Sends HEAD (request line and headers) and whatever BODY is; returns [status, head, seconds]. */
function rawRequest(string $head, string $body = ''): array
{
    $started = microtime(true);
    $socket = connectRaw();
    fwrite($socket, $head . $body);
    [$status, $text] = readHead($socket);
    fclose($socket);
    return [$status, $text, microtime(true) - $started];
}

/** A fresh upload address of a new verified account: [url path, vidid, token]. */
function uploadAddress(): array
{
    [, , $token] = newAccount(true);
    $posted = postVideo($token, 'Server test');
    return [parse_url($posted->url, PHP_URL_PATH), $posted->vidid, $token];
}

/** The FPM workers' summed peak resident memory (VmHWM), and nginx's current. */
function serverMemory(): int
{
    return residentBytes(Env::$service->fpmWorkers(), 'VmHWM') + residentBytes(Env::$service->serverPids());
}

test('a declared length far over the limit is refused at once, and the service keeps answering', function () {
    [$path] = uploadAddress();
    $before = serverMemory();
    foreach ([[$path, 1000000000000], [Contract::PATH, 1000000000000], [$path, 300 * 1024 * 1024], [Contract::PATH, 2 * 1024 * 1024]] as [$where, $length]) {
        // More of them than workers: once, each killed a worker for good.
        for ($i = 0; $i < 6; $i++) {
            $method = $where === $path ? 'PUT' : 'POST';
            [$status, , $seconds] = rawRequest("$method $where HTTP/1.1\r\nHost: x\r\nContent-Length: $length\r\n"
                . "SOAPAction: \"urn:VnConnectAction\"\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n", 'x');
            same(413, $status, "$method $where declaring $length bytes");
            check($seconds < 2, "$method $where declaring $length bytes took $seconds s");
        }
    }
    $grown = serverMemory() - $before;
    check($grown < 32 * 1024 * 1024, sprintf('the servers grew by %.1f MiB', $grown / 1048576));
    check(is_string(guestToken()), 'the service answers after the refusals');
});

test('uploads over the limit are refused while they stream, with little memory: 300 MiB declared, 1.5 GiB chunked', function () {
    [$path] = uploadAddress();
    $before = serverMemory();
    $chunk = str_repeat("\xA5", 1 << 20);
    $socket = connectRaw(30);
    fwrite($socket, "PUT $path HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Type: application/octet-stream\r\n\r\n");
    $sent = 0;
    // Sends until the service stops taking bytes; it answers before 1.5 GiB have gone.
    while ($sent < 1536 * 1024 * 1024) {
        if (@fwrite($socket, sprintf("%x\r\n", strlen($chunk)) . $chunk . "\r\n") === false) {
            break;
        }
        $sent += strlen($chunk);
        $ready = [$socket];
        $none = [];
        if ($sent % (16 << 20) === 0 && stream_select($ready, $none, $none, 0) > 0) {
            break;
        }
    }
    [$status] = readHead($socket);
    fclose($socket);
    same(413, $status, 'chunked upload over the limit');
    check($sent < 1024 * 1024 * 1024, sprintf('the service took %d MiB before refusing', $sent >> 20));
    $grown = serverMemory() - $before;
    printf("       (chunked: refused after %d MiB sent; servers' memory grew by %.1f MiB)\n", $sent >> 20, $grown / 1048576);
    check($grown < 32 * 1024 * 1024, sprintf('the servers grew by %.1f MiB', $grown / 1048576));
    // nginx removes the body file as it closes the connection, just after the answer.
    $deadline = microtime(true) + 3;
    while (glob(Env::$data . '/videos/.incoming/*') !== [] && microtime(true) < $deadline) {
        usleep(20000);
    }
    same([], glob(Env::$data . '/videos/.incoming/*'), 'body files left by the refused upload');
    check(is_string(guestToken()), 'the service answers after the refusal');
});

test('2,000 idle connections leave the service answering new clients within 2 s, during and after', function () {
    $idle = [];
    for ($i = 0; $i < 2000; $i++) {
        $socket = @stream_socket_client('tcp://127.0.0.1:' . Env::$service->port, $errno, $error, 5);
        check($socket !== false, "idle connection $i: $error");
        $idle[] = $socket;
    }
    // Half of them have begun a request and stalled.
    foreach (array_slice($idle, 0, 1000) as $socket) {
        fwrite($socket, "GET / HTTP/1.1\r\nHost: x\r\n");
    }
    foreach (['with them open' => fn() => null, 'after they closed' => function () use (&$idle) {
        array_map('fclose', $idle);
        $idle = [];
    }] as $when => $step) {
        $step();
        $started = microtime(true);
        [$status] = rawRequest("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        $seconds = microtime(true) - $started;
        same(200, $status, "a new client $when");
        check($seconds < 2, "a new client $when waited $seconds s");
    }
});

test('one address gets at most connections_per_client requests served at once; others still get theirs', function () {
    [$path] = uploadAddress();
    $slow = [];
    // Uploads that have sent their headers and dawdle over the body.
    for ($i = 0; $i < 32; $i++) {
        $socket = connectRaw();
        fwrite($socket, "PUT $path HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\nxx");
        $slow[] = $socket;
    }
    usleep(200000);
    [$status] = rawRequest("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    same(429, $status, 'a 33rd request from the same address');
    check(is_string(loginFrom('127.0.0.10', 'guest', 'qelmo')), 'another address meanwhile');
    array_map('fclose', $slow);
    usleep(200000);
    [$status] = rawRequest("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    same(200, $status, 'a request once the slow ones have gone');
});

test('the amplifying multi-reference envelope is refused, within the memory bound, and legitimate references still work', function () {
    $envelope = fn(string $body) => '<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope'
        . ' xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsd="http://www.w3.org/2001/XMLSchema"'
        . ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><SOAP-ENV:Body>' . $body . '</SOAP-ENV:Body></SOAP-ENV:Envelope>';
    $headers = ['Content-Type: text/xml', 'SOAPAction: "urn:VnConnectAction"'];
    // As reported: 3,000 references to one 500 kB string.
    $big = $envelope('<NS1:Login xmlns:NS1="urn:VnConnect">' . str_repeat('<user href="#s"/>', 3000)
        . '<password>x</password></NS1:Login><s id="s" xsi:type="xsd:string">' . str_repeat('A', 500000) . '</s>');
    same(413, http('POST', Contract::PATH, $headers, $big)[0], 'the 542 kB amplification envelope');
    // Under the size limit: references to values that hold references, a billion laughs.
    $levels = '<a id="a" xsi:type="xsd:string">' . str_repeat('A', 4000) . '</a>';
    foreach (['b' => 'a', 'c' => 'b', 'd' => 'c', 'e' => 'd'] as $id => $inner) {
        $levels .= "<$id id=\"$id\">" . str_repeat("<i href=\"#$inner\"/>", 40) . "</$id>";
    }
    $cases = [
        'nested references' => $envelope('<NS1:Login xmlns:NS1="urn:VnConnect"><user href="#e"/><password>x</password></NS1:Login>' . $levels),
        'many references to one value' => $envelope('<NS1:Login xmlns:NS1="urn:VnConnect">' . str_repeat('<user href="#s"/>', 1001)
            . '<password>x</password></NS1:Login><s id="s">' . str_repeat('A', 40000) . '</s>'),
        'a reference cycle' => $envelope('<NS1:Login xmlns:NS1="urn:VnConnect"><user href="#p"/><password>x</password></NS1:Login>'
            . '<p id="p"><q href="#r"/></p><r id="r"><q href="#p"/></r>'),
        'deep nesting' => $envelope('<NS1:Login xmlns:NS1="urn:VnConnect">' . str_repeat('<user>', 200) . str_repeat('</user>', 200)
            . '<password>x</password></NS1:Login>'),
    ];
    $before = serverMemory();
    foreach ($cases as $what => $body) {
        check(strlen($body) <= 65536, "$what is under the size limit (" . strlen($body) . ' bytes)');
        [$status, , $answer] = http('POST', Contract::PATH, $headers, $body);
        same(500, $status, "status for $what");
        check(str_contains($answer, '<faultcode>SOAP-ENV:Client</faultcode>'), "answer to $what:\n" . substr($answer, 0, 500));
    }
    $grown = serverMemory() - $before;
    printf("       (amplification: servers' peak memory grew by %.1f MiB)\n", $grown / 1048576);
    check($grown < 64 * 1024 * 1024, sprintf('the servers grew by %.1f MiB', $grown / 1048576));
    // A sign-in by reference, as SOAP 1.1 clients may send it.
    $byReference = $envelope('<NS1:Login xmlns:NS1="urn:VnConnect"><user href="#u"/><password href="#p"/></NS1:Login>'
        . '<u id="u" xsi:type="xsd:string">guest</u><p id="p" xsi:type="xsd:string">qelmo</p>');
    [$status, , $answer] = http('POST', Contract::PATH, $headers, $byReference);
    same(200, $status, "sign-in by reference:\n$answer");
});

test('the largest legitimate request fits the SOAP size limit', function () {
    [, , $token] = newAccount(true);
    $client = soapClient();
    $video = postVideoType('T');
    $video->enc_value->description = new SoapVar(str_repeat('&<é', 200), XSD_STRING);
    $video->enc_value->title = new SoapVar(str_repeat('"', 200), XSD_STRING);
    call('PostVideo', ['auth' => $token, 'video' => $video, 'vidid' => ''], $client);
    $size = strlen($client->__getLastRequest());
    printf("       (PostVideo with a 600-character description and a 200-character title: %d bytes)\n", $size);
    check($size < 65536 / 4, "PostVideo took $size bytes");
});

test('a killed worker is replaced, and a service killed mid-upload restarts on its port without leftovers', function () {
    $workers = Env::$service->fpmWorkers();
    check($workers !== [], 'no PHP-FPM workers found');
    foreach ($workers as $pid) {
        posix_kill($pid, SIGKILL);
    }
    $deadline = microtime(true) + 5;
    while (count(array_diff(Env::$service->fpmWorkers(), $workers)) === 0) {
        check(microtime(true) < $deadline, 'no new workers after the old ones were killed');
        usleep(50000);
    }
    check(is_string(guestToken()), 'the service answers with new workers');

    [$path, $vidid] = uploadAddress();
    $video = sampleVideo('wmv');
    $socket = connectRaw();
    fwrite($socket, "PUT $path HTTP/1.1\r\nHost: x\r\nContent-Length: " . (strlen($video) + 100000000) . "\r\n\r\n" . $video
        . str_repeat("\0", 2000000));
    $deadline = microtime(true) + 5;
    while (glob(Env::$data . '/videos/.incoming/*') === []) {
        check(microtime(true) < $deadline, 'the half-sent upload never reached a file');
        usleep(20000);
    }
    file_put_contents(Env::$data . '/tmp/php-left-by-a-worker', 'x');
    Env::$service->stop(SIGKILL);
    fclose($socket);
    Env::$service->start();
    same([], [...glob(Env::$data . '/videos/.incoming/*'), ...glob(Env::$data . '/tmp/*')], 'files left after the restart');
    same(200, put(Env::$service->base . $path, $video)[0], 'the upload address after the restart');
    same('uploaded', storedVideo($vidid)['status'], 'the video after the upload');
});

test('a worker killed while it stores an upload leaves no files, and the address works again at once', function () {
    [$path, $vidid] = uploadAddress();
    // An ffprobe that takes its time, so that the store can be caught in the middle.
    $slow = Env::$data . '/tmp-slow-ffprobe';
    file_put_contents($slow, "#!/bin/sh\ntouch \"\$0.running\"\nsleep 2\nexec ffprobe \"\$@\"\n");
    chmod($slow, 0700);
    writeConfig(['service' => ['ffprobe' => $slow]]);
    try {
        $video = sampleVideo('wmv');
        $socket = connectRaw();
        fwrite($socket, "PUT $path HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " . strlen($video) . "\r\n\r\n$video");
        $deadline = microtime(true) + 5;
        while (!is_file("$slow.running")) {
            check(microtime(true) < $deadline, 'the store never began');
            usleep(10000);
        }
        foreach (Env::$service->fpmWorkers() as $pid) {
            posix_kill($pid, SIGKILL);
        }
        [$status] = readHead($socket);
        fclose($socket);
        same(502, $status, 'the answer of the killed store');
        check(Env::$db->value('SELECT claimed_at FROM uploads WHERE token_hash = ?', [hash('sha256', basename($path))]) !== null,
            'the killed worker held no claim');
    } finally {
        writeConfig([]);
        @unlink($slow);
        @unlink("$slow.running");
    }
    same(200, put(Env::$service->base . $path, sampleVideo('wmv'))[0], 'the address after the killed store');
    same([], glob(Env::$data . '/videos/.incoming/*'), 'body files left');
    $row = storedVideo($vidid);
    same([Env::$data . '/videos/' . $row['file_name']], glob(Env::$data . "/videos/$vidid-*"), 'files of the video');
});

test('Ctrl+C stops the service with every process, and nothing answers after it', function () {
    $pids = Env::$service->serverPids();
    check(count($pids) >= 4, 'nginx and PHP-FPM processes: ' . implode(', ', $pids));
    same(0, Env::$service->stop(SIGINT), 'exit status after SIGINT');
    clearstatcache();
    same([], array_values(array_filter($pids, fn($pid) => is_dir("/proc/$pid")
        && !str_contains((string)@file_get_contents("/proc/$pid/stat"), ') Z '))), 'processes left after Ctrl+C');
    same(false, @file_get_contents(Env::$service->base . '/'), 'an answer after the stop');
    Env::$service->start();
});

test('every answer carries the security headers and no X-Powered-By, also refusals nginx makes itself', function () {
    [$path] = uploadAddress();
    $answers = [
        'SOAP' => http('POST', Contract::PATH, ['Content-Type: text/xml', 'SOAPAction: "urn:VnConnectAction"'], '<x/>'),
        'WSDL' => http('GET', Contract::PATH . '?wsdl'),
        'download' => http('GET', '/library/music/1.zip'),
        'not found' => http('GET', '/nothing'),
        'upload refused' => http('PUT', $path, [], 'not a video'),
    ];
    // nginx's own refusal, before PHP sees the request.
    [$status, $head] = rawRequest("PUT $path HTTP/1.1\r\nHost: x\r\nContent-Length: 300000000\r\nConnection: close\r\n\r\n");
    $headers = [];
    foreach (explode("\r\n", $head) as $line) {
        if (str_contains($line, ':')) {
            [$name, $value] = explode(':', $line, 2);
            $headers[strtolower($name)] = trim($value);
        }
    }
    $answers['too large'] = [$status, $headers];
    foreach ($answers as $what => [$status, $headers]) {
        same('nosniff', $headers['x-content-type-options'] ?? null, "X-Content-Type-Options of $what ($status)");
        check(str_contains($headers['content-security-policy'] ?? '', "default-src 'none'"), "Content-Security-Policy of $what");
        same('no-referrer', $headers['referrer-policy'] ?? null, "Referrer-Policy of $what");
        check(!isset($headers['x-powered-by']), "X-Powered-By in $what");
    }
});

test('the data folder and the database are readable by the service\'s user alone', function () {
    foreach (['' => 0700, '/vnconnect.sqlite' => 0600, '/run/nginx.conf' => 0600, '/run/php-fpm.conf' => 0600] as $file => $mode) {
        if ($file === '/vnconnect.sqlite' && Env::$engine !== 'sqlite') {
            continue;
        }
        clearstatcache();
        same(sprintf('%o', $mode), sprintf('%o', fileperms(Env::$data . $file) & 0777), "permissions of data folder$file");
    }
});
