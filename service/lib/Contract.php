<?php
// The VnConnectPort contract in one table: the operations with their
// parameters in order, and the remotable types with their fields in
// declaration order. The WSDL, the reading of requests and the typing of
// replies are all made from it, so the three cannot drift apart.

declare(strict_types=1);

namespace Vantorel\Service;

final class Contract
{
    public const NS = 'urn:VnConnect';
    public const SOAP_ACTION = 'urn:VnConnectAction';
    public const SERVICE = 'VnConnectService';
    public const PORT = 'VnConnectPort';
    public const PATH = '/soap/vnconnect';

    /** Structures: name => [field => type]. */
    public const STRUCTS = [
        'PostVideoType' => [
            'title' => 'string', 'description' => 'string', 'tags' => 'string',
            'categories' => 'CategoryArrayType', 'privateFlag' => 'boolean', 'musicId' => 'int',
        ],
        'PostVideoResultType' => ['url' => 'string', 'vidid' => 'string'],
        'VersionType' => ['updateAvailable' => 'int', 'updateVersion' => 'string'],
        'MusicType' => [
            'id' => 'int', 'url' => 'string', 'previewUrl' => 'string', 'dateAdded' => 'int',
            'artist' => 'string', 'songname' => 'string', 'songlength' => 'string',
            'tags' => 'string', 'description' => 'string', 'provider' => 'string',
            'categories' => 'CategoryArrayType',
        ],
        'ListMusicResultType' => [
            'totalResults' => 'int', 'startIndex' => 'int', 'endIndex' => 'int',
            'hasLastResult' => 'boolean', 'results' => 'MusicArrayType',
        ],
        'TemplateType' => [
            'id' => 'int', 'musicid' => 'int', 'url' => 'string', 'previewUrl' => 'string',
            'thumbnailUrl' => 'string', 'dateAdded' => 'int', 'artist' => 'string',
            'songname' => 'string', 'songlength' => 'string', 'tags' => 'string',
            'description' => 'string', 'provider' => 'string', 'categories' => 'CategoryArrayType',
        ],
        'ListTemplatesResultType' => [
            'totalResults' => 'int', 'startIndex' => 'int', 'endIndex' => 'int',
            'hasLastResult' => 'boolean', 'results' => 'TemplateArrayType',
        ],
        'CategoryMapType' => [
            'name' => 'string', 'catid' => 'int', 'subCategories' => 'CategoryMapArrayType',
        ],
    ];

    /** Arrays: name => element type. */
    public const ARRAYS = [
        'CategoryArrayType' => 'int',
        'MusicArrayType' => 'MusicType',
        'TemplateArrayType' => 'TemplateType',
        'CategoryMapArrayType' => 'CategoryMapType',
    ];

    /** Operations: name => [[parameter => type] in order, result type]. */
    public const OPERATIONS = [
        'Login' => [['user' => 'string', 'password' => 'string'], 'string'],
        'Register' => [['email' => 'string', 'displayname' => 'string', 'password' => 'string'], 'string'],
        'IsVerified' => [['auth' => 'string'], 'boolean'],
        'MusicList' => [
            ['auth' => 'string', 'searchCategory' => 'int', 'startIndex' => 'int', 'maxResults' => 'int'],
            'ListMusicResultType',
        ],
        'TemplatesList' => [
            ['auth' => 'string', 'startIndex' => 'int', 'maxResults' => 'int'],
            'ListTemplatesResultType',
        ],
        'CategoryList' => [['auth' => 'string', 'contentType' => 'string'], 'CategoryMapArrayType'],
        'PostVideo' => [
            ['auth' => 'string', 'video' => 'PostVideoType', 'vidid' => 'string'],
            'PostVideoResultType',
        ],
        'FinishPostVideo' => [['auth' => 'string', 'vidid' => 'string'], 'boolean'],
        'CheckUpdate' => [['productName' => 'string', 'version' => 'string'], 'VersionType'],
        'RecordMusicStat' => [
            ['auth' => 'string', 'musicId' => 'int', 'statType' => 'string'], 'boolean',
        ],
    ];

    /** Reads one incoming value as TYPE; a value of another shape is the caller's fault. */
    public static function read(mixed $value, string $type, string $name): mixed
    {
        switch ($type) {
            case 'string':
                if ($value === null) {
                    return '';
                }
                if (is_string($value) || is_int($value) || is_float($value)) {
                    return (string)$value;
                }
                if (is_bool($value)) {
                    return $value ? 'true' : 'false';
                }
                throw new ClientFault("Parameter \"$name\" must be a string");
            case 'int':
                if (is_int($value)) {
                    $n = $value;
                } elseif (is_string($value) && preg_match('/^\s*[+-]?\d{1,10}\s*$/', $value)) {
                    $n = (int)$value;
                } else {
                    throw new ClientFault("Parameter \"$name\" must be an integer");
                }
                if ($n < -2147483648 || $n > 2147483647) {
                    throw new ClientFault("Parameter \"$name\" is out of range");
                }
                return $n;
            case 'boolean':
                if (is_bool($value)) {
                    return $value;
                }
                $text = is_int($value) ? (string)$value : (is_string($value) ? trim($value) : null);
                if ($text === '1' || $text === 'true') {
                    return true;
                }
                if ($text === '0' || $text === 'false') {
                    return false;
                }
                throw new ClientFault("Parameter \"$name\" must be a boolean");
        }
        if (isset(self::ARRAYS[$type])) {
            if ($value === null) {
                return [];
            }
            if (is_object($value)) {
                $value = get_object_vars($value);
            }
            if (!is_array($value)) {
                // A one-element array can arrive unwrapped from lax writers.
                $value = [$value];
            }
            $out = [];
            foreach (array_values($value) as $i => $item) {
                $out[] = self::read($item, self::ARRAYS[$type], "{$name}[$i]");
            }
            return $out;
        }
        if (isset(self::STRUCTS[$type])) {
            if (is_object($value)) {
                $value = get_object_vars($value);
            }
            if (!is_array($value)) {
                throw new ClientFault("Parameter \"$name\" must be a $type structure");
            }
            $out = [];
            foreach (self::STRUCTS[$type] as $field => $fieldType) {
                $out[$field] = self::read($value[$field] ?? null, $fieldType, "$name.$field");
            }
            return $out;
        }
        throw new \LogicException("unknown contract type $type");
    }

    /** Makes an outgoing value of TYPE typed with its registered name. */
    public static function write(mixed $value, string $type): mixed
    {
        switch ($type) {
            case 'string':
                return new \SoapVar((string)$value, XSD_STRING);
            case 'int':
                return new \SoapVar((int)$value, XSD_INT);
            case 'boolean':
                return new \SoapVar((bool)$value, XSD_BOOLEAN);
        }
        if (isset(self::ARRAYS[$type])) {
            $items = [];
            foreach ($value as $item) {
                $items[] = self::write($item, self::ARRAYS[$type]);
            }
            return new \SoapVar($items, SOAP_ENC_ARRAY, $type, self::NS);
        }
        if (isset(self::STRUCTS[$type])) {
            $fields = [];
            foreach (self::STRUCTS[$type] as $field => $fieldType) {
                $fields[$field] = self::write($value[$field] ?? null, $fieldType);
            }
            return new \SoapVar((object)$fields, SOAP_ENC_OBJECT, $type, self::NS);
        }
        throw new \LogicException("unknown contract type $type");
    }
}
