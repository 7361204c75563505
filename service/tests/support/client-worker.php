<?php
// One client of the concurrency test, run as its own process: registers,
// signs in, lists the library and records a download. Prints "done" or the
// first failure.

declare(strict_types=1);

[, $base, $name] = $argv;
try {
    $client = new SoapClient(null, ['location' => "$base/soap/vnconnect", 'uri' => 'urn:VnConnect', 'connection_timeout' => 30]);
    $call = fn(string $op, array $params) => $client->__soapCall($op,
        array_map(fn($k, $v) => new SoapParam($v, $k), array_keys($params), $params), ['soapaction' => 'urn:VnConnectAction']);
    $call('Register', ['email' => "$name@example.org", 'displayname' => $name, 'password' => 'pw']);
    $token = $call('Login', ['user' => $name, 'password' => 'pw']);
    $call('MusicList', ['auth' => $token, 'searchCategory' => 0, 'startIndex' => 0, 'maxResults' => 100]);
    $call('RecordMusicStat', ['auth' => $token, 'musicId' => 1, 'statType' => 'dl']);
    echo "done\n";
} catch (Throwable $e) {
    echo "failed: {$e->getMessage()}\n";
}
