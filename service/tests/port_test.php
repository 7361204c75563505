<?php
// The SOAP port as such: the action header, the shape of requests and
// faults, the WSDL, the update check and the usage statistics.

declare(strict_types=1);

use Vantorel\Service\Contract;

function rawSoap(string $operation, string $parameters, ?string $action): array
{
    $envelope = '<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"'
        . ' xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
        . ' SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><SOAP-ENV:Body>'
        . "<NS1:$operation xmlns:NS1=\"urn:VnConnect\">$parameters</NS1:$operation></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    $headers = ['Content-Type: text/xml; charset=utf-8'];
    if ($action !== null) {
        $headers[] = "SOAPAction: $action";
    }
    return http('POST', Contract::PATH, $headers, $envelope);
}

test('every operation answers under the one SOAPAction, quoted as sent; others are faults with status 500', function () {
    $login = '<user xsi:type="xsd:string">guest</user><password xsi:type="xsd:string">qelmo</password>';
    [$status, , $body] = rawSoap('Login', $login, '"urn:VnConnectAction"');
    same(200, $status, 'quoted action');
    check(preg_match('#<ns1:LoginResponse><return xsi:type="xsd:string">[0-9a-f]{64}</return></ns1:LoginResponse>#', $body) === 1,
        "Login reply:\n$body");
    foreach (['"urn:VnConnect#Login"', '"Login"', '""', null] as $action) {
        [$status, , $body] = rawSoap('Login', $login, $action);
        same(500, $status, 'status for action ' . var_export($action, true));
        check(str_contains($body, '<faultstring>Unknown SOAPAction'), "fault for action $action:\n$body");
    }
});

test('faults are SOAP faults with status 500: bad credentials, wrong parameter counts and types, unknown operations', function () {
    $cases = [
        ['Login', '<user xsi:type="xsd:string">guest</user><password xsi:type="xsd:string">nope</password>', 'Invalid user name or password'],
        ['Login', '<user xsi:type="xsd:string">guest</user>', 'Login takes 2 parameters (user, password), not 1'],
        ['CheckUpdate', '<productName>vantorel</productName><version>1</version><extra>2</extra>', 'CheckUpdate takes 2 parameters'],
        ['MusicList', '<auth>x</auth><searchCategory>1.5</searchCategory><startIndex>0</startIndex><maxResults>1</maxResults>', 'must be an integer'],
        ['NoSuchOperation', '', "Function 'NoSuchOperation' doesn't exist"],
        // Public methods of the service's own that are no operations.
        ['__construct', '', "Function '__construct' doesn't exist"],
        ['call', '<a>Login</a><b>x</b>', "Function 'call' doesn't exist"],
        ['Login', '<user xsi:type="xsd:int">abc</user><password>x</password>', 'Internal Error'],
    ];
    foreach ($cases as [$operation, $parameters, $says]) {
        [$status, $headers, $body] = rawSoap($operation, $parameters, '"urn:VnConnectAction"');
        same(500, $status, "status of $operation fault");
        check(str_starts_with($headers['content-type'] ?? '', 'text/xml'), "content type of $operation fault");
        check(str_contains($body, '<SOAP-ENV:Fault>') && str_contains($body, $says), "$operation fault lacks \"$says\":\n$body");
        check(!str_contains($body, 'Vantorel\\') && !str_contains($body, 'Operations'), "$operation fault names internals:\n$body");
    }
    [$status, , $body] = http('POST', Contract::PATH, ['Content-Type: text/xml', 'SOAPAction: "urn:VnConnectAction"'], '<not-soap');
    same(500, $status, 'malformed XML');
    check(str_contains($body, 'SOAP-ENV:Fault'), "malformed XML answer:\n$body");
    // An external entity would read a file of the server into the reply.
    $entity = '<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>'
        . '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>'
        . '<NS1:Register xmlns:NS1="urn:VnConnect"><email>&e;</email><displayname>x</displayname><password>x</password>'
        . '</NS1:Register></SOAP-ENV:Body></SOAP-ENV:Envelope>';
    [$status, , $body] = http('POST', Contract::PATH, ['Content-Type: text/xml', 'SOAPAction: "urn:VnConnectAction"'], $entity);
    same(500, $status, 'document type with an external entity');
    check(str_contains($body, 'DTD are not supported') && !str_contains($body, 'root:'), "external entity answer:\n$body");
});

test('untyped parameters are read by their declared types', function () {
    [$status, , $body] = rawSoap('Login', '<user>guest</user><password>qelmo</password>', '"urn:VnConnectAction"');
    same(200, $status, "untyped Login:\n$body");
    preg_match('#>([0-9a-f]{64})<#', $body, $m);
    [$status, , $body] = rawSoap('MusicList', "<auth>{$m[1]}</auth><searchCategory>0</searchCategory><startIndex>1</startIndex><maxResults>1</maxResults>",
        '"urn:VnConnectAction"');
    same(200, $status, "untyped MusicList:\n$body");
    check(str_contains($body, '<totalResults xsi:type="xsd:int">3</totalResults>'), "untyped MusicList reply:\n$body");
    check(str_contains($body, 'SOAP-ENC:arrayType="ns1:MusicType[1]" xsi:type="ns1:MusicArrayType"'), "results array typing:\n$body");
});

test('the WSDL describes the port and a WSDL-bound client can call through it', function () {
    [$status, $headers, $body] = http('GET', Contract::PATH . '?wsdl');
    same(200, $status, 'WSDL status');
    $doc = new DOMDocument();
    check($doc->loadXML($body), 'WSDL does not parse');
    $xpath = new DOMXPath($doc);
    $xpath->registerNamespace('w', 'http://schemas.xmlsoap.org/wsdl/');
    $xpath->registerNamespace('s', 'http://schemas.xmlsoap.org/wsdl/soap/');
    same('VnConnectService', $xpath->evaluate('string(/w:definitions/w:service/@name)'), 'service name');
    same('VnConnectPort', $xpath->evaluate('string(/w:definitions/w:service/w:port/@name)'), 'port name');
    same(Env::$service->base . '/soap/vnconnect', $xpath->evaluate('string(//s:address/@location)'), 'endpoint');
    same(10, (int)$xpath->evaluate('count(//w:binding/w:operation)'), 'operations');
    same(10, (int)$xpath->evaluate('count(//s:operation[@soapAction="urn:VnConnectAction"])'), 'operations with the one action');
    same(20, (int)$xpath->evaluate('count(//s:body[@use="encoded"][@namespace="urn:VnConnect"])'), 'encoded bodies');
    same('auth video vidid', $xpath->evaluate('string(//w:portType/w:operation[@name="PostVideo"]/@parameterOrder)'), 'PostVideo order');

    $wsdlFile = tempnam(sys_get_temp_dir(), 'vnconnect-wsdl');
    file_put_contents($wsdlFile, $body);
    try {
        $client = new SoapClient($wsdlFile, ['cache_wsdl' => WSDL_CACHE_NONE, 'exceptions' => true]);
        $token = $client->Login('guest', 'qelmo');
        same(64, strlen($token), 'token through the WSDL');
        $page = $client->MusicList($token, 0, 0, 2);
        same(3, $page->totalResults, 'totalResults through the WSDL');
        same(2, count($page->results), 'results through the WSDL');
        $version = $client->CheckUpdate('vantorel', '0.0.0.1');
        same(0, $version->updateAvailable, 'update through the WSDL');
    } finally {
        unlink($wsdlFile);
    }
});

test('CheckUpdate offers the configured level only to older versions of the configured product', function () {
    // [configured version, level, product asked, version asked, expected level, expected version]
    $cases = [
        ['', 2, 'vantorel', '0.9.2.0', 0, ''],
        ['1.0.0.0', 1, 'vantorel', '0.9.2.0', 1, '1.0.0.0'],
        ['1.0.0.0', 2, 'Vantorel', '0.9.10.0', 2, '1.0.0.0'],
        ['1.0.0.0', 3, 'vantorel', '0.9.2.0', 3, '1.0.0.0'],
        ['1.0.0.0', 3, 'vantorel', '1.0.0.0', 0, ''],
        ['1.0.0.0', 3, 'vantorel', '1.0.0.1', 0, ''],
        ['0.9.10.0', 1, 'vantorel', '0.9.9.0', 1, '0.9.10.0'],
        ['1.0.0.0', 3, 'otherproduct', '0.1', 0, ''],
        ['1.0.0.0', 7, 'vantorel', '0.9', 3, '1.0.0.0'],
        ['1.0.0.0', 0, 'vantorel', '0.9', 0, ''],
    ];
    try {
        foreach ($cases as [$latest, $level, $product, $version, $expectedLevel, $expectedVersion]) {
            writeConfig(['update' => ['version' => $latest, 'level' => $level]]);
            $answer = call('CheckUpdate', ['productName' => $product, 'version' => $version]);
            $what = "CheckUpdate($product, $version) with $latest at $level";
            same($expectedLevel, $answer->updateAvailable, "$what: level");
            same($expectedVersion, $answer->updateVersion, "$what: version");
        }
    } finally {
        writeConfig([]);
    }
});

test('RecordMusicStat counts library tracks, ignores music that is not in the library, and checks the kind', function () {
    $token = guestToken();
    $count = fn(string $type) => (int)Env::$db->value('SELECT COUNT(*) FROM music_stats WHERE music_id = 2 AND stat_type = ?', [$type]);
    $before = array_map($count, ['dl', 'rendered', 'uploaded']);
    // A repeat within the window, from the same sign-in, counts once; another sign-in counts again.
    foreach ([[$token, 'dl'], [$token, 'rendered'], [$token, 'uploaded'], [$token, 'dl'], [guestToken(), 'dl']] as [$auth, $type]) {
        same(true, call('RecordMusicStat', ['auth' => $auth, 'musicId' => 2, 'statType' => $type]), "stat $type");
    }
    same([$before[0] + 2, $before[1] + 1, $before[2] + 1], array_map($count, ['dl', 'rendered', 'uploaded']), 'counts');
    foreach ([-1, 0, 999999] as $musicId) {
        same(false, call('RecordMusicStat', ['auth' => $token, 'musicId' => $musicId, 'statType' => 'rendered']), "stat of music $musicId");
    }
    foreach (['DL', 'played', ''] as $type) {
        faultSays('statType must be one of', fn() => call('RecordMusicStat', ['auth' => $token, 'musicId' => 2, 'statType' => $type]), "stat kind \"$type\"");
    }
});

test('a structure sent as a multi-reference value (href/id) is read like an inline one', function () {
    [, , $token] = newAccount(true);
    $parameters = "<auth xsi:type=\"xsd:string\">$token</auth><video href=\"#1\"/><vidid xsi:type=\"xsd:string\"></vidid>";
    $envelope = '<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"'
        . ' xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
        . ' xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/" SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">'
        . "<SOAP-ENV:Body><NS1:PostVideo xmlns:NS1=\"urn:VnConnect\">$parameters</NS1:PostVideo>"
        . '<NS2:PostVideoType id="1" xsi:type="NS2:PostVideoType" xmlns:NS2="urn:VnConnect">'
        . '<title xsi:type="xsd:string">By reference</title><description xsi:type="xsd:string">d</description>'
        . '<tags xsi:type="xsd:string">t</tags><categories xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:int[1]">'
        . '<item>3</item></categories><privateFlag xsi:type="xsd:boolean">true</privateFlag><musicId xsi:type="xsd:int">2</musicId>'
        . '</NS2:PostVideoType></SOAP-ENV:Body></SOAP-ENV:Envelope>';
    [$status, , $body] = http('POST', Contract::PATH, ['Content-Type: text/xml', 'SOAPAction: "urn:VnConnectAction"'], $envelope);
    same(200, $status, "PostVideo by reference:\n$body");
    check(preg_match('#<vidid xsi:type="xsd:string">([0-9a-f]{32})</vidid>#', $body, $m) === 1, "no vidid in:\n$body");
    $row = Env::$db->one('SELECT title, category_name, private_flag, music_id FROM videos WHERE vidid = ?', [$m[1]]);
    same(['title' => 'By reference', 'category_name' => 'Humor', 'private_flag' => 1, 'music_id' => 2],
        array_map(fn($v) => is_numeric($v) ? (int)$v : $v, $row), 'stored details');
});

test('an unexpected error inside an operation is a Server fault that tells no internals', function () {
    $token = guestToken();
    Env::$db->run('ALTER TABLE music_stats RENAME TO music_stats_away');
    try {
        $f = fault(fn() => call('RecordMusicStat', ['auth' => $token, 'musicId' => 1, 'statType' => 'dl']), 'RecordMusicStat without its table');
    } finally {
        Env::$db->run('ALTER TABLE music_stats_away RENAME TO music_stats');
    }
    same('Server', preg_replace('/^.*:/', '', $f->faultcode), 'fault code');
    same('The service could not complete the request - please try again later', $f->getMessage(), 'fault string');
    same(true, call('RecordMusicStat', ['auth' => $token, 'musicId' => 1, 'statType' => 'dl']), 'the next call');
});

test('clients at the same time on several workers all get their answers', function () {
    $processes = [];
    for ($i = 0; $i < 6; $i++) {
        $name = "parallel$i-" . bin2hex(random_bytes(3));
        $processes[$name] = proc_open(['php', __DIR__ . '/support/client-worker.php', Env::$service->base, $name],
            [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['redirect', 1]], $pipes);
        $outputs[$name] = $pipes[1];
    }
    foreach ($processes as $name => $process) {
        $output = trim(stream_get_contents($outputs[$name]));
        fclose($outputs[$name]);
        proc_close($process);
        same('done', $output, "client $name");
    }
    same(6, (int)Env::$db->value("SELECT COUNT(*) FROM users WHERE name_key LIKE 'parallel%'"), 'accounts made in parallel');
});

test('each reply is <Operation>Response with one return typed as registered, structures in declaration order', function () {
    [, , $token] = newAccount(true);
    $video = postVideo($token, 'Reply forms');
    same(200, put($video->url, sampleVideo('wmv'))[0], 'upload for FinishPostVideo');
    $calls = [
        ['Login', ['user' => 'guest', 'password' => 'qelmo'], 'xsd:string'],
        ['Register', ['email' => 'forms-' . bin2hex(random_bytes(3)) . '@example.org', 'displayname' => 'forms-' . bin2hex(random_bytes(3)), 'password' => 'p'], 'xsd:string'],
        ['IsVerified', ['auth' => $token], 'xsd:boolean'],
        ['MusicList', ['auth' => $token, 'searchCategory' => 0, 'startIndex' => 0, 'maxResults' => 1], 'ns1:ListMusicResultType'],
        ['TemplatesList', ['auth' => $token, 'startIndex' => 0, 'maxResults' => 1], 'ns1:ListTemplatesResultType'],
        ['CategoryList', ['auth' => $token, 'contentType' => 'music'], 'ns1:CategoryMapArrayType'],
        ['PostVideo', ['auth' => $token, 'video' => postVideoType('Forms'), 'vidid' => ''], 'ns1:PostVideoResultType'],
        ['FinishPostVideo', ['auth' => $token, 'vidid' => $video->vidid], 'xsd:boolean'],
        ['CheckUpdate', ['productName' => 'vantorel', 'version' => '1.0'], 'ns1:VersionType'],
        ['RecordMusicStat', ['auth' => $token, 'musicId' => 1, 'statType' => 'dl'], 'xsd:boolean'],
    ];
    // The field orders the client reads, as the interface defines them.
    $orders = [
        'ListMusicResultType' => ['totalResults', 'startIndex', 'endIndex', 'hasLastResult', 'results'],
        'ListTemplatesResultType' => ['totalResults', 'startIndex', 'endIndex', 'hasLastResult', 'results'],
        'MusicType' => ['id', 'url', 'previewUrl', 'dateAdded', 'artist', 'songname', 'songlength', 'tags', 'description', 'provider', 'categories'],
        'TemplateType' => ['id', 'musicid', 'url', 'previewUrl', 'thumbnailUrl', 'dateAdded', 'artist', 'songname', 'songlength', 'tags',
            'description', 'provider', 'categories'],
        'CategoryMapType' => ['name', 'catid', 'subCategories'],
        'PostVideoResultType' => ['url', 'vidid'],
        'VersionType' => ['updateAvailable', 'updateVersion'],
    ];
    $xsi = 'http://www.w3.org/2001/XMLSchema-instance';
    foreach ($calls as [$operation, $params, $type]) {
        $client = soapClient();
        call($operation, $params, $client);
        $doc = new DOMDocument();
        check($doc->loadXML($client->__getLastResponse()), "$operation reply does not parse");
        $response = $doc->getElementsByTagNameNS('http://schemas.xmlsoap.org/soap/envelope/', 'Body')->item(0)->firstElementChild;
        same(['urn:VnConnect', "{$operation}Response"], [$response->namespaceURI, $response->localName], "$operation response element");
        same(1, $response->childElementCount, "$operation response children");
        $return = $response->firstElementChild;
        same($type, $return->getAttributeNS($xsi, 'type'), "$operation return type");
        // Structures list their fields in the contract's order, each typed.
        $structs = [$return];
        if ($operation === 'MusicList' || $operation === 'TemplatesList') {
            $structs[] = $return->getElementsByTagName('results')->item(0)->firstElementChild;
        } elseif ($operation === 'CategoryList') {
            $structs = [$return->firstElementChild];
        }
        foreach ($structs as $struct) {
            $name = preg_replace('/^ns1:/', '', $struct->getAttributeNS($xsi, 'type'));
            if (str_starts_with($name, 'xsd:') || $name === 'CategoryMapArrayType') {
                continue;
            }
            check(isset($orders[$name]), "$operation: unexpected structure type $name");
            $fields = [];
            foreach ($struct->childNodes as $child) {
                if ($child instanceof DOMElement) {
                    $fields[] = $child->localName;
                    check($child->hasAttributeNS($xsi, 'type'), "$operation: $name.{$child->localName} untyped");
                }
            }
            same($orders[$name], $fields, "$operation: fields of $name");
        }
    }
});
